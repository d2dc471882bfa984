/*
 * Adapts Qt's signed, corner-based rectangles to a converter that stores an unsigned origin and
 * size. Negative coordinates pass through as their values modulo 2^32 and come back unchanged,
 * because both directions use the same wrapping arithmetic. Points go through the base class one
 * coordinate at a time, and rectangles are converted through their two corners.
 */
#include "gui/framework/svxwmconverter.h"

#include <cstdint>
#include <iostream>

namespace {

// The extent from the first to the last coordinate, both included, modulo 2^32.
unsigned int extent(int first, int last)
{
    // Widened to 64 bits because last - first can overflow an int. From 5 to 9 gives 5; an empty
    // QRect, whose last is first - 1, gives 0.
    return static_cast<unsigned int>(static_cast<std::int64_t>(last) - first + 1);
}

// The rectangle from (x, y) of the given size, its corners computed modulo 2^32.
QRect inclusive(unsigned int x, unsigned int y, unsigned int width, unsigned int height)
{
    // Unsigned sums wrap without undefined behaviour. With x = -3, held as 4294967293, and width
    // 5, x + width - 1 wraps to 1, so the rectangle runs from -3 to 1. Width 0 ends at x - 1, Qt's
    // own form of an empty rectangle.
    return QRect(QPoint(static_cast<int>(x), static_cast<int>(y)),
                 QPoint(static_cast<int>(x + width - 1u), static_cast<int>(y + height - 1u)));
}

void printRect(const char* label, const QRect& r)
{
    std::cout << label << r.left() << ' ' << r.top() << ' ' << r.width() << ' ' << r.height() << '\n';
}

} // namespace

SVXWMConverter::SVXWMConverter() = default;

SVXWMConverter::~SVXWMConverter() = default;

void SVXWMConverter::setWorld(const QRect& rect)
{
    WMConverter::setWorld(static_cast<unsigned int>(rect.left()), static_cast<unsigned int>(rect.top()),
                          extent(rect.left(), rect.right()), extent(rect.top(), rect.bottom()));
}

void SVXWMConverter::setModel(const QRect& rect)
{
    WMConverter::setModel(static_cast<unsigned int>(rect.left()), static_cast<unsigned int>(rect.top()),
                          extent(rect.left(), rect.right()), extent(rect.top(), rect.bottom()));
}

QRect SVXWMConverter::getWorld() const
{
    return inclusive(getWorldX(), getWorldY(), getWorldWidth(), getWorldHeight());
}

QRect SVXWMConverter::getModel() const
{
    return inclusive(getModelX(), getModelY(), getModelWidth(), getModelHeight());
}

QPoint SVXWMConverter::toModel(const QPoint& point) const
{
    return QPoint(xToModel(point.x()), yToModel(point.y()));
}

QPoint SVXWMConverter::toWorld(const QPoint& point) const
{
    return QPoint(xToWorld(point.x()), yToWorld(point.y()));
}

QRect SVXWMConverter::toModel(const QRect& rect) const
{
    // bottomRight() is the last included point, so it is converted like any other point and no 1
    // is added or taken away. Should the corners come out swapped, the result is an invalid QRect;
    // callers that need it ordered normalise it.
    return QRect(toModel(rect.topLeft()), toModel(rect.bottomRight()));
}

QRect SVXWMConverter::toWorld(const QRect& rect) const
{
    return QRect(toWorld(rect.topLeft()), toWorld(rect.bottomRight()));
}

void SVXWMConverter::print(const std::string& title) const
{
    if (!title.empty()) std::cout << title << '\n';
    // The title is already out, so the base class gets an empty one.
    WMConverter::print(std::string());
    printRect("converted world ", toModel(getWorld()));
    printRect("converted model ", toWorld(getModel()));
    std::cout << std::flush;
}
