// Photographs of the object editor's dialogs as Qt shows them (offscreen): the picture written
// as a PNG beside the test output for a person to look at, and what the picture and the
// dialog's sliders hold, for the checks.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QSlider>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/qt/qt_backend.h"
#include "platform/win32/windows.h"
#include "zdtest/png_writer.h"
#include "zdtest/qt_test_support.h"

struct DialogShot {
    QImage image;
    std::string png;
};

// Shows the modeless dialog, lets Qt paint it and writes its picture (named after the test, and
// the tag when one test photographs several dialogs).
inline DialogShot Photograph(HWND dialog, const std::string& tag = "") {
    Settle();
    QWidget* widget = QtWidgetOf(dialog);
    EXPECT_NE(widget, nullptr);
    if (!widget) return {};
    DialogShot shot;
    shot.image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    std::vector<DWORD> pixels((size_t)shot.image.width() * shot.image.height());
    for (int y = 0; y < shot.image.height(); y++)
        memcpy(&pixels[(size_t)y * shot.image.width()], shot.image.constScanLine(y),
               (size_t)shot.image.width() * 4);
    shot.png = WriteTestPng(TestPngName(tag), pixels, shot.image.width(), shot.image.height());
    EXPECT_FALSE(shot.png.empty());
    return shot;
}

// Distinct colours in the picture: a blank or one-colour window has one or two.
inline int Colours(const QImage& image) {
    std::vector<QRgb> seen;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            if (std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
            if (seen.size() > 50) return (int)seen.size();
        }
    return (int)seen.size();
}

// The positions of the dialog's sliders, in the order Qt holds them.
inline std::vector<int> SliderValues(HWND dialog) {
    std::vector<int> values;
    for (QSlider* s : QtWidgetOf(dialog)->findChildren<QSlider*>()) values.push_back(s->value());
    return values;
}

inline bool Holds(const std::vector<int>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// A slider of the dialog by its control id, and the position it should show.
struct SliderCase {
    int control;
    const char* name;
    int position;
};
#define SLIDER(id, position)                                                                       \
    SliderCase {                                                                                   \
        id, #id, position                                                                          \
    }

// Checks that each control shows its own position on the slider Qt draws for it, and that the
// dialog has no other sliders.
inline void ExpectSliders(HWND dialog, const std::vector<SliderCase>& cases) {
    EXPECT_EQ(SliderValues(dialog).size(), cases.size());
    for (const SliderCase& c : cases) {
        HWND control = GetDlgItem(dialog, c.control);
        QWidget* widget = control ? QtWidgetOf(control) : nullptr;
        QSlider* slider = qobject_cast<QSlider*>(widget);
        if (!slider && widget) slider = widget->findChild<QSlider*>();
        ASSERT_NE(slider, nullptr) << c.name;
        EXPECT_EQ(slider->value(), c.position) << c.name;
    }
}
