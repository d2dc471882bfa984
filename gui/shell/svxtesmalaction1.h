#ifndef GUI_SHELL_SVXTESMALACTION1_H
#define GUI_SHELL_SVXTESMALACTION1_H

template <class T>
class Shape;
class QTextEdit;
class SVXStack;
class SVXStackServer;

// The "Tesmal action1" measurement: for every open stack with a contour model "cell"
// and a point model "spotBarycenters", the distance of every spot to the cell's
// surface, one line "N distance" per spot. N runs on over spots, stacks and runs and
// is never reset while the process lives.
class SVXTesmalAction1
{
public:
    SVXTesmalAction1() = delete;

    // Every stack of the list, in its order.
    static void run(SVXStackServer& stacks, QTextEdit& text);
    // One stack; nothing written when it lacks either model or when its "cell" is
    // not a contour stack.
    static void run(const SVXStack& stack, QTextEdit& text);
    // The surface resampled into a 50 x 100 quad mesh made triangles, then one line
    // per vertex of the points, in their order. Nothing written unless the surface is
    // a contour stack.
    static void runTesmalAction1(const Shape<float>& surface, const Shape<float>& points, QTextEdit& text);

    // The number the next line will carry.
    static int nextNumber() { return __runningNumber; }

private:
    static int __runningNumber;
};

#endif
