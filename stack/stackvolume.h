#ifndef STACK_STACKVOLUME_H
#define STACK_STACKVOLUME_H

#include <string>

#include "imaging/imagetypes.h"

class Image;
class PixelCalibration;
class Stack;
template <class T>
class PixelMatrix;
template <class T>
class VoxelMatrix;

// Conversions between a stack and a volume (Stack::toVoxelMatrix is defined with them).

// One plane per slice, each the slice's image at its corrected size in one content:
// grey values (COLOR_CONTENT_GRAY) or the red, green or blue channel; any other
// content leaves its plane zero. The volume is resized, its calibration kept.
// SizeError for a stack without slices or slices of differing corrected sizes;
// errors of the slice images pass on, the volume then partly filled. For float and
// double.
template <class T>
void stackToVolume(const Stack& stack, VoxelMatrix<T>& volume, ImageColorContent content);

// A plane of a volume from an image of the plane's size, in one content as above
// (for grey values the image is made 8-bit grey in place). For int, float, double
// and long double.
template <class T>
void planeFromImage(PixelMatrix<T>& plane, Image& image, ImageColorContent content);

// Saves each plane k as the 8-bit TIFF imagesDirectory + name + "_" + k (at least
// three digits) + ".tif" (low eight bits of each value truncated toward zero;
// existing files replaced) and a stack file stackDirectory + name + ".sdf" listing
// them as slices of the given calibration, each at the relative position spacing.
// Both directories are empty or end with "/". Path separators and control characters
// of the name become "_" in the file names. The image writer's FileWriteError passes
// on (no stack file is then written); a stack file that cannot be written raises
// FileWriteError "Cannot open file for writing" with its name. For float and double.
template <class T>
void saveVolumeAsStack(const VoxelMatrix<T>& volume, const std::string& name, const std::string& imagesDirectory,
                       const std::string& stackDirectory, const PixelCalibration& calibration, float spacing);

#endif
