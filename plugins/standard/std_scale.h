// The map scale of a pane: the camera distance from the earth's centre at which a pane of height h
// pixels with a vertical field of view f degrees shows the ground at 1 : s, at 96 dpi.
#pragma once

// Half the size of a pixel at 96 dpi in metres (0.0254 / 192).
inline constexpr double kStdHalfPixel = 0.00013229166666666665;

double StdScaleDistance(int height, double fov, double scale);
// The scale denominator the pane shows; 0 for a pane without height or a camera at or below the
// sphere, or a scale below 1 or beyond the integers.
int StdScaleOf(int height, double fov, double distance);
