#ifndef IMAGING_COLORMAP_H
#define IMAGING_COLORMAP_H

#include <string>

#include "linalg/vorlavector.h"

// Colour table of 8-bit red, green and blue values; cell i is
// (red[i], green[i], blue[i]). Cells of a new or resized table are not set.
class Colormap
{
public:
    Colormap();
    explicit Colormap(int n);
    Colormap(const Colormap& c);
    Colormap& operator=(const Colormap& c);
    ~Colormap();

    // Tables of another size are replaced by n unset cells; n <= 0 gives none.
    void setSize(int n);
    void clear();
    int getSize() const { return red.getSize(); }

    // The first cell of each table.
    unsigned char* getRed() { return red.data(); }
    unsigned char* getGreen() { return green.data(); }
    unsigned char* getBlue() { return blue.data(); }
    const unsigned char* getRed() const { return red.data(); }
    const unsigned char* getGreen() const { return green.data(); }
    const unsigned char* getBlue() const { return blue.data(); }

    // A grey ramp from 0 to 255 over the present size.
    void makeGrayscale();
    // Every cell becomes the integer mean of its three values.
    void convertToGrayscale();

    // Every test answers true for an empty colormap.
    bool isIdentity() const;
    bool isGrayscale() const;
    bool isRedOnly() const;
    bool isGreenOnly() const;
    bool isBlueOnly() const;

    bool operator==(const Colormap& c) const;
    bool operator!=(const Colormap& c) const;

    void print(const std::string& title) const;

    // Sixteen distinct colours.
    static Colormap flag();
    // Blue through cyan, green and yellow to red; n must be a multiple of 4.
    static Colormap cold2Hot(unsigned int n);

private:
    Vector<unsigned char> red;
    Vector<unsigned char> green;
    Vector<unsigned char> blue;
};

#endif
