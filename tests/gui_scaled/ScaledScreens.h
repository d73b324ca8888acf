#pragma once
// The screens of the scaled window tests, in device pixels.

#include <QRect>

namespace zuvo::test {

inline constexpr int kScale = 2;
inline constexpr QRect kLargeScreen{0, 0, 2400, 1600};
inline constexpr QRect kSmallScreen{2400, 0, 1024, 768};

inline constexpr char kScaledScreensJson[] = R"({
  "screens": [
    {"name": "large", "x": 0, "y": 0, "width": 2400, "height": 1600, "logicalDpi": 96},
    {"name": "small", "x": 2400, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96}
  ]
})";

} // namespace zuvo::test
