/*
 * Holds the progress as one text and works out the rest from it on demand. The getters, the
 * drawing width and the two number setters parse the text afresh, so what setText() puts in is
 * judged when it is used, not when it is stored. While the text is invalid the number setters
 * refuse, and reset() or another setText() is needed to recover.
 */
#include "launcher/updater/ProgressBarState.h"

#include <charconv>
#include <string_view>

std::optional<ProgressBarState::Parsed> ProgressBarState::parse() const
{
    const std::string_view t = text_;
    // The shortest valid text is "+0/1"; a sign, two ten-digit numbers and the slash make 22
    // characters.
    if (t.size() < 4 || t.size() > 24 || (t[0] != '+' && t[0] != '-'))
        return std::nullopt;
    const std::size_t slash = t.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    Parsed p{t[0], 0, 0};
    const auto a = std::from_chars(t.data() + 1, t.data() + slash, p.position);
    const auto b = std::from_chars(t.data() + slash + 1, t.data() + t.size(), p.maximum);
    // Both numbers must fill their side of the slash: "+4x/100" and "+1/2/3" fail here, while
    // "+-5/10" parses and is refused by the range check.
    if (a.ec != std::errc() || a.ptr != t.data() + slash || b.ec != std::errc() || b.ptr != t.data() + t.size())
        return std::nullopt;
    if (p.position < 0 || p.maximum <= 0 || p.position > p.maximum)
        return std::nullopt;
    return p;
}

bool ProgressBarState::store(char sign, int position, int maximum)
{
    text_ = std::string(1, sign) + std::to_string(position) + "/" + std::to_string(maximum);
    return true;
}

int ProgressBarState::maximum() const
{
    const auto p = parse();
    return p ? p->maximum : -1;
}

int ProgressBarState::position() const
{
    const auto p = parse();
    return p ? p->position : -1;
}

bool ProgressBarState::setMaximum(int maximum)
{
    const auto p = parse();
    if (!p || maximum <= 0 || maximum < p->position)
        return false;
    return store(p->sign, p->position, maximum);
}

bool ProgressBarState::setPosition(int position)
{
    // A position past the maximum would make the text invalid and the bar
    // draw full; it is refused instead.
    const auto p = parse();
    if (!p || position < 0 || position > p->maximum)
        return false;
    return store(p->sign, position, p->maximum);
}

bool ProgressBarState::setSign(bool plus)
{
    if (text_.size() < 4 || (text_[0] != '+' && text_[0] != '-'))
        return false;
    text_[0] = plus ? '+' : '-';
    return true;
}

int ProgressBarState::filledWidth(int width) const
{
    const auto p = parse();
    if (!p)
        return width;
    // The product is formed in 64 bits so that it cannot overflow an int. A width of 300 at
    // "+40/100" gives 120; rounding down keeps the bar short of full until the position equals the
    // maximum.
    return static_cast<int>(static_cast<long long>(width) * p->position / p->maximum);
}

ProgressBarState::Colour ProgressBarState::rowColour(int row, int height)
{
    // For a height of 10 the bands are 6 and 4 rows: red falls from 96 to 26, then climbs from 46
    // back to 109. A height of 1 gives h1 = 0, and the branch that divides by it is not entered.
    const int h1 = 3 * height / 5;
    const int h2 = height - h1;
    if (row < h1)
        return {109 - 83 * (row + 1) / h1, 189 - 37 * (row + 1) / h1, 251};
    const int k = row - h1;
    return {26 + 83 * (k + 1) / h2, 152 + 37 * (k + 1) / h2, 251};
}
