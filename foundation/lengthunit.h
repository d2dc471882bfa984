#ifndef FOUNDATION_LENGTHUNIT_H
#define FOUNDATION_LENGTHUNIT_H

#include <string>
#include <vector>

// The metre with a decimal SI prefix, held as the power of ten (the scale).
// Scales outside the prefix table are kept but have the prefix "???".
class LengthUnit
{
public:
    LengthUnit();
    LengthUnit(const LengthUnit&) = default;
    LengthUnit& operator=(const LengthUnit&) = default;
    ~LengthUnit();

    void setScale(int scale);
    int getScale() const { return scale_; }

    static std::string baseName();
    static std::string baseSymbol();

    std::string prefixName() const;
    std::string prefixSymbol() const;
    std::string name() const;
    std::string symbol() const;

    // Parallel lists over the prefix table, in ascending scale.
    static std::vector<int> availableScales();
    static std::vector<std::string> availableNames();
    static std::vector<std::string> availableSymbols();

    bool operator==(const LengthUnit& other) const;
    bool operator!=(const LengthUnit& other) const;

private:
    int scale_;
};

#endif
