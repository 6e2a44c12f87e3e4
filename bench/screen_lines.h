// Random polylines laid out in window pixels (stored in micro-units at a pixel a millimetre,
// y up from the window's bottom), their device shapes for QPainter through a view transform,
// and the count of pixels a picture inked, for the benchmarks that draw lines both ways.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <QImage>
#include <QPolygonF>

#include "orbel/DPOINT.h"
#include "orbel/DXFORM.h"

struct ScreenLineShape {
    int width, height;         // the window, pixels
    int margin;                // no line starts nearer its edge
    int minVertices, maxVertices;
    double minStep, maxStep;   // pixels, each way, each vertex
};

// Lines of whole pixels that wander from a random start, held to the window.
inline std::vector<std::vector<clsDPoint>> RandomScreenLines(int count, const ScreenLineShape& s, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> start(s.margin, s.width - s.margin);
    std::uniform_real_distribution<double> startY(s.margin, s.height - s.margin);
    std::uniform_real_distribution<double> step(s.minStep, s.maxStep);
    std::uniform_int_distribution<int> sign(0, 1);
    std::uniform_int_distribution<int> vertices(s.minVertices, s.maxVertices);
    std::vector<std::vector<clsDPoint>> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int n = vertices(random);
        double x = std::floor(start(random)), y = std::floor(startY(random));
        std::vector<clsDPoint> points;
        for (int k = 0; k < n; ++k) {
            points.emplace_back(x * 1000.0, (s.height - y) * 1000.0);
            x = std::clamp(x + (sign(random) ? 1 : -1) * std::floor(step(random)), 0.0, s.width - 1.0);
            y = std::clamp(y + (sign(random) ? 1 : -1) * std::floor(step(random)), 0.0, s.height - 1.0);
        }
        lines.push_back(std::move(points));
    }
    return lines;
}

// The lines in device pixels through the transform.
inline std::vector<QPolygonF> DeviceShapes(const clsTransform& t, const std::vector<std::vector<clsDPoint>>& lines) {
    std::vector<QPolygonF> shapes;
    shapes.reserve(lines.size());
    for (const std::vector<clsDPoint>& points : lines) {
        QPolygonF poly;
        for (const clsDPoint& p : points) {
            const clsDPoint d = t.TransformPoint(p);
            poly << QPointF(d.x, d.y);
        }
        shapes.push_back(poly);
    }
    return shapes;
}

// The pixels that are not white.
inline double InkedPixels(const QImage& image) {
    std::int64_t n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return static_cast<double>(n);
}
