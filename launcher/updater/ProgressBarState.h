#pragma once

#include <optional>
#include <string>

// The download bar's whole state, kept as text: a sign ("+" or "-"), the
// position, "/" and the maximum, e.g. "+40/100". The sign does not change
// the drawing.
class ProgressBarState
{
public:
    struct Colour
    {
        int red, green, blue;
    };

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

    void reset() { text_ = "-0/100"; }
    // -1 when the text is not valid.
    int maximum() const;
    int position() const;
    // Each returns false and changes nothing when refused: a maximum must be
    // above 0 and not below the position; a position from 0 to the maximum.
    bool setMaximum(int maximum);
    bool setPosition(int position);
    bool setSign(bool plus);

    // Filled pixels of a bar `width` wide; an invalid text draws a full bar.
    int filledWidth(int width) const;
    // Colour of row `row` of a bar `height` high: two bands of blue.
    static Colour rowColour(int row, int height);

private:
    struct Parsed
    {
        char sign;
        int position;
        int maximum;
    };
    std::optional<Parsed> parse() const;
    bool store(char sign, int position, int maximum);

    std::string text_ = "-0/100";
};
