#ifndef EXAMPLES_SAMPLESTACK_H
#define EXAMPLES_SAMPLESTACK_H

#include <string>

// A small stack made up for a first look at the application: serial sections of
// an ellipsoidal cell with bright spots inside it, as 8-bit grey TIFF images, and
// its stack description file with the cell's outline on every slice (the closed
// contour model "cell") and the spot centres (the point model "spots").
//
// The cell is an ellipsoid centred on the middle of the slices: semi-axes
// SemiAxisX and SemiAxisY pixels in the image plane, turned by Tilt from the
// image's x axis towards its y axis (rows downwards), and SemiAxisZ slice spacings
// across the slices. Slice k lies DepthOf(k) spacings from the centre. Everything
// written is the same at every run.
class SampleStack
{
public:
    static constexpr int NumSlices = 12;
    static constexpr int Width = 320;
    static constexpr int Height = 240;
    static constexpr double CentreX = 160.0;
    static constexpr double CentreY = 120.0;
    static constexpr double SemiAxisX = 90.0;
    static constexpr double SemiAxisY = 60.0;
    static constexpr double SemiAxisZ = 6.5;
    static constexpr double Tilt = 0.5235987755982988;  // 30 degrees
    static constexpr int NumSpots = 24;
    // Micrometres.
    static constexpr float PixelSize = 0.25f;
    static constexpr float SliceSpacing = 2.0f;

    static constexpr const char* StackFile = "sample.sdf";
    static constexpr const char* ImagesDirectory = "images";
    static constexpr const char* CellModel = "cell";
    static constexpr const char* SpotsModel = "spots";

    static double depthOf(int slice) { return slice - 0.5 * (NumSlices - 1); }
    // The slice's name, "slice01" to "slice12"; its image is that name with ".tif".
    static std::string sliceName(int slice);

    // Writes the images into ImagesDirectory under the directory and the stack file
    // beside them, the directories made when missing, existing files replaced; the
    // stack file's path. FileWriteError when a file or directory cannot be written.
    static std::string write(const std::string& directory);
};

#endif
