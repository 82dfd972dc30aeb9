// Presented frames: each frame the device presents to a window is kept as an image and painted
// by the window's surface, scaled into the rectangle of the client area the presentation names.
#include <QWidget>

#include "platform/win32/qt/qt_state.h"

BOOL QtPresent(HWND window, const ZdPresentedFrame& frame) {
    QtWindow* r = QtRecord(window);
    if (!r || !frame.pixels || frame.width <= 0 || frame.height <= 0 ||
        frame.pitch < frame.width * 4)
        return TRUE;
    QImage& image = r->presented.image;
    if (image.width() != frame.width || image.height() != frame.height)
        image = QImage(frame.width, frame.height, QImage::Format_RGB32);
    for (int y = 0; y < frame.height; ++y) {
        const auto* row = reinterpret_cast<const DWORD*>(
            reinterpret_cast<const BYTE*>(frame.pixels) + (size_t)y * (size_t)frame.pitch);
        auto* dest = reinterpret_cast<QRgb*>(image.scanLine(y));
        // X8R8G8B8: the unused byte becomes opaque alpha.
        for (int x = 0; x < frame.width; ++x) dest[x] = row[x] | 0xFF000000u;
    }
    r->presented.wholeClient = frame.dest == nullptr;
    if (frame.dest) r->presented.dest = *frame.dest;
    if (r->widget) r->widget->update();
    return TRUE;
}
