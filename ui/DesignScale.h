#pragma once

#include <QFont>

// Sizes as a window was designed at one pixel density, scaled to the screen's.
class TDesignScale {
public:
    explicit TDesignScale(double designDpi);

    // Logical pixels per designed pixel.
    double factor() const { return FFactor; }
    int px(int designPixels) const;
    // Tahoma (or the system's substitute) at that designed pixel height.
    QFont tahoma(int designPixels, bool bold = false) const;

private:
    double FFactor;
};
