// Pictures drawn in code.
#include "shell/image_canvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Samples per pixel side: 4 for icons and tool-bar images, 2 for pictures of many pixels, whose
// shapes are large.
int SamplesFor(const ImageCanvas& canvas) {
    // Pictures of more than 65536 pixels take 4 samples a pixel instead of 16.
    return canvas.width * canvas.height > 256 * 256 ? 2 : 4;
}

// Blends a colour with a coverage (0..1) over a pixel, alpha included.
DWORD Blend(DWORD under, DWORD colour, float coverage) {
    // Source-over blend without premultiplied alpha: the colour's alpha is scaled by coverage and
    // out alpha is a + underA(1 - a). Each channel is the alpha-weighted mix divided by out alpha,
    // so opaque white at coverage 0.5 over opaque black gives alpha 255 and channels 128.
    const float a = (float)(colour >> 24) / 255.0f * coverage;
    const float underA = (float)(under >> 24) / 255.0f;
    const float outA = a + underA * (1.0f - a);
    // A clear colour over a clear pixel would divide by zero below, so it gives transparent black.
    if (outA <= 0.0f) return 0;
    DWORD out = (DWORD)std::lround(outA * 255.0f) << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float c = (float)((colour >> shift) & 0xFF);
        const float u = (float)((under >> shift) & 0xFF);
        const float v = (c * a + u * underA * (1.0f - a)) / outA;
        out |= (DWORD)std::clamp((int)std::lround(v), 0, 255) << shift;
    }
    return out;
}

bool InsidePolygon(const std::vector<CanvasPoint>& p, float x, float y) {
    bool inside = false;
    // Each edge whose ends straddle y, and whose crossing lies right of x, flips the result.
    // Because j trails i, the last edge closes the polygon. The straddle test also keeps
    // horizontal edges, whose divisor is zero, out.
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i].y > y) != (p[j].y > y) &&
            x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            inside = !inside;
    return inside;
}

} // namespace

ImageCanvas MakeImageCanvas(int width, int height, DWORD fill) {
    ImageCanvas canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.assign((size_t)width * height, fill);
    return canvas;
}

void FillShape(ImageCanvas& canvas, DWORD colour, float left, float top, float right, float bottom,
               const std::function<bool(float x, float y)>& inside) {
    // The bounds are shifted by the origin into pixel indices and clipped to the canvas; floor and
    // ceil take every pixel the bounds touch.
    const int x0 = std::max(0, (int)std::floor(left + canvas.originX));
    const int y0 = std::max(0, (int)std::floor(top + canvas.originY));
    const int x1 = std::min(canvas.width, (int)std::ceil(right + canvas.originX));
    const int y1 = std::min(canvas.height, (int)std::ceil(bottom + canvas.originY));
    const int samples = SamplesFor(canvas);
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) {
            int hits = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    // Samples sit at the centres of a grid inside the pixel, at 0.125, 0.375,
                    // 0.625 and 0.875 for 4 samples. They are shifted back into drawing
                    // coordinates for the inside test.
                    const float x = (float)px + ((float)sx + 0.5f) / samples - canvas.originX;
                    const float y = (float)py + ((float)sy + 0.5f) / samples - canvas.originY;
                    hits += inside(x, y) ? 1 : 0;
                }
            // A pixel no sample hits keeps its value without a blend.
            if (hits == 0) continue;
            DWORD& pixel = canvas.pixels[(size_t)py * canvas.width + px];
            pixel = Blend(pixel, colour, (float)hits / (float)(samples * samples));
        }
}

void FillRect(ImageCanvas& canvas, DWORD colour, float left, float top, float right, float bottom) {
    // Each pixel is covered by the overlap of its square with the rectangle.
    const float l = left + canvas.originX, r = right + canvas.originX;
    const float t = top + canvas.originY, b = bottom + canvas.originY;
    const int x0 = std::max(0, (int)std::floor(l)), x1 = std::min(canvas.width, (int)std::ceil(r));
    const int y0 = std::max(0, (int)std::floor(t));
    const int y1 = std::min(canvas.height, (int)std::ceil(b));
    for (int py = y0; py < y1; ++py) {
        // h and w are the overlaps of the pixel's unit square with the rectangle, so a rectangle
        // from 0.5 to 2 covers pixel 0 by half and pixel 1 fully.
        const float h = std::min(b, (float)py + 1) - std::max(t, (float)py);
        for (int px = x0; px < x1; ++px) {
            const float w = std::min(r, (float)px + 1) - std::max(l, (float)px);
            if (w <= 0.0f || h <= 0.0f) continue;
            DWORD& pixel = canvas.pixels[(size_t)py * canvas.width + px];
            pixel = Blend(pixel, colour, w * h);
        }
    }
}

void FillRoundRect(ImageCanvas& canvas, DWORD colour, float left, float top, float right,
                   float bottom, float radius) {
    FillShape(canvas, colour, left, top, right, bottom, [&](float x, float y) {
        // dx and dy are the distances beyond the rectangle shrunk by the radius, and zero inside
        // it, so only the corners are tested against a circle.
        const float dx = std::max({left + radius - x, 0.0f, x - (right - radius)});
        const float dy = std::max({top + radius - y, 0.0f, y - (bottom - radius)});
        return x >= left && x < right && y >= top && y < bottom &&
               dx * dx + dy * dy <= radius * radius;
    });
}

void FillCircle(ImageCanvas& canvas, DWORD colour, float x, float y, float radius) {
    FillRing(canvas, colour, x, y, 0.0f, radius);
}

void FillRing(ImageCanvas& canvas, DWORD colour, float cx, float cy, float inner, float outer,
              float fromDegrees, float toDegrees) {
    const bool whole = toDegrees - fromDegrees >= 360.0f;
    FillShape(canvas, colour, cx - outer, cy - outer, cx + outer, cy + outer,
              [&](float x, float y) {
                  const float dx = x - cx, dy = y - cy;
                  const float d2 = dx * dx + dy * dy;
                  // A zero inner radius admits the centre, which is how FillCircle gets a full
                  // disc.
                  if (d2 > outer * outer || d2 < inner * inner) return false;
                  if (whole) return true;
                  // The angle is taken with y flipped and lifted by whole turns to at least
                  // fromDegrees; from 270 to 450, a point at -45 becomes 315 and is inside.
                  float angle = std::atan2(-dy, dx) * 57.2957795f;
                  while (angle < fromDegrees) angle += 360.0f;
                  return angle <= toDegrees;
              });
}

void FillPolygon(ImageCanvas& canvas, DWORD colour, std::initializer_list<CanvasPoint> corners) {
    const std::vector<CanvasPoint> p(corners);
    // Fewer than three corners enclose nothing.
    if (p.size() < 3) return;
    float left = p[0].x, right = p[0].x, top = p[0].y, bottom = p[0].y;
    for (const CanvasPoint& c : p) {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
    }
    FillShape(canvas, colour, left, top, right, bottom,
              [&](float x, float y) { return InsidePolygon(p, x, y); });
}

void DrawLine(ImageCanvas& canvas, DWORD colour, float x1, float y1, float x2, float y2,
              float width) {
    const float r = width * 0.5f;
    const float dx = x2 - x1, dy = y2 - y1;
    const float length2 = dx * dx + dy * dy;
    FillShape(canvas, colour, std::min(x1, x2) - r, std::min(y1, y2) - r, std::max(x1, x2) + r,
              std::max(y1, y2) + r, [&](float x, float y) {
                  // t projects the sample onto the segment and is clamped to its ends, so lines
                  // get round caps; a zero-length line is a dot of radius r.
                  float t = length2 > 0.0f ? ((x - x1) * dx + (y - y1) * dy) / length2 : 0.0f;
                  t = std::clamp(t, 0.0f, 1.0f);
                  const float ex = x1 + t * dx - x, ey = y1 + t * dy - y;
                  return ex * ex + ey * ey <= r * r;
              });
}

void DrawPolyline(ImageCanvas& canvas, DWORD colour, float width,
                  std::initializer_list<CanvasPoint> points, bool closed) {
    const std::vector<CanvasPoint> p(points);
    for (size_t i = 0; i + 1 < p.size(); ++i)
        DrawLine(canvas, colour, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, width);
    // With two points a closing segment would only retrace the one segment.
    if (closed && p.size() > 2)
        DrawLine(canvas, colour, p.back().x, p.back().y, p[0].x, p[0].y, width);
}

void FillVerticalGradient(ImageCanvas& canvas, DWORD top, DWORD bottom, float left, float topY,
                          float right, float bottomY) {
    // Each row gets one colour, and the last row gets exactly the bottom colour, so 3 rows shade
    // at t = 0, 0.5 and 1. A height between 0 and 1 still gets one row.
    const int rows = std::max(1, (int)std::ceil(bottomY - topY));
    for (int row = 0; row < rows; ++row) {
        const float t = rows > 1 ? (float)row / (float)(rows - 1) : 0.0f;
        DWORD colour = 0;
        for (int shift = 0; shift <= 24; shift += 8) {
            const float a = (float)((top >> shift) & 0xFF), b = (float)((bottom >> shift) & 0xFF);
            colour |= (DWORD)std::lround(a + (b - a) * t) << shift;
        }
        FillRect(canvas, colour, left, topY + (float)row, right,
                 std::min(bottomY, topY + (float)row + 1.0f));
    }
}
