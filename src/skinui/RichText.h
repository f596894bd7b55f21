// The small rich-text form controls may show: {b}bold{/b}, {i}italic{/i}, {u}underline{/u},
// {c #AARRGGBB}colour{/c}, {f N}font N{/f} and {n} for a new line. Anything else in braces is
// shown as it is.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

struct RichTextRun {
    std::wstring text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool hasColor = false;
    DWORD color = 0;
    int font = -1;  // -1: the control's own font
    bool newLine = false;  // the run starts a new line

    bool operator==(const RichTextRun& other) const;
};

std::vector<RichTextRun> ParseRichText(std::wstring_view text);
// The text without its markup.
std::wstring PlainRichText(std::wstring_view text);
