#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Lyrics of one song read from an LRC file: header tags and time-tagged lines
// kept sorted by time. Files come as UTF-16 (with its byte-order mark), UTF-8
// or GBK, the code page such files were written in.
class CLyric {
public:
    struct Line {
        std::uint32_t time = 0; // milliseconds
        std::wstring text;
    };

    static constexpr int kMaxLines = 5000;
    static constexpr int kMaxLineUnits = 511;
    static constexpr int kMaxAnsiTextChars = 126;

    CLyric();

    // Clears, then reads the file. True when it was read to its end.
    bool Load(const std::wstring& path, std::int32_t extraOffset);
    // Parses file contents as Load does, without a file (for tests and
    // readers that already hold the bytes).
    void LoadBytes(const std::string& bytes, std::int32_t extraOffset);
    void clear();

    // -1 for time 0 or no lines; otherwise, walking from `first`, the index
    // before the first line later than `time`, or the last index.
    std::int32_t lineAt(std::uint32_t time, std::int32_t first) const;
    bool lineText(std::int32_t index, Line& out) const;

    const std::vector<Line>& lines() const { return lines_; }
    bool loaded() const { return loaded_; }

    std::wstring artist, title, album, author, key;
    std::int32_t offset = 0;

private:
    void readUtf16(const std::string& bytes);
    void readEightBit(const std::string& bytes);
    void parseLine(const std::wstring& line, bool eightBit);
    bool headerTag(const std::wstring& tag);
    bool timeTag(const std::wstring& tag, std::uint32_t& time) const;
    void addLine(std::uint32_t time, const std::wstring& text);

    std::vector<Line> lines_;
    std::int32_t lineCount_ = 0;
    std::int32_t extraOffset_ = 0;
    bool loaded_ = false;
    bool inHeader_ = true;
};
