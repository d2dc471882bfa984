#ifndef IMAGING_IMAGETYPES_H
#define IMAGING_IMAGETYPES_H

// Codes of the raster images, stored as plain ints.

// The kind of file an image header was read from.
enum ImageFormat {
    IMAGE_FORMAT_NONE = 0,
    IMAGE_FORMAT_UNRECOGNIZED = 1,
    IMAGE_FORMAT_IMG = 2,
    IMAGE_FORMAT_TIFF = 3
};

// The result of the colour-content tests.
enum ImageColorContent {
    COLOR_CONTENT_GRAY = 0,
    COLOR_CONTENT_RED = 1,
    COLOR_CONTENT_GREEN = 2,
    COLOR_CONTENT_BLUE = 3,
    COLOR_CONTENT_COLOR = 4,
    COLOR_CONTENT_UNDEFINED = 5
};

// One colour channel: the byte offset inside a 24- or 32-bit pixel, or the red,
// green or blue table of a colormap.
enum ImageChannel {
    CHANNEL_RED = 0,
    CHANNEL_GREEN = 1,
    CHANNEL_BLUE = 2,
    CHANNEL_FOURTH = 3
};

#endif
