#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/markup/card_markup.hpp"
#include "import/source/source_text.hpp"

namespace memora::import {

// Plain text from a field written in HTML, as flash-card applications export it: <br> and the
// boundaries of block elements (<div>, <p>, <li>, headings, table rows, ...) become line breaks,
// a list item begins with "- ", every other tag is dropped (the contents of <script> and <style>
// with it), comments too, and character references (&amp;, &#12354;, &#x3042;) become their
// characters. Runs of white space read as one blank, as a browser shows them, except inside
// <pre>; &nbsp; is a blank that is kept. A "<" or "&" that begins no tag or reference stays.
// Each character keeps the position of the text it came from (an entity's "&").
// A picture, which the viewer cannot show, stands as "[画像 NAME]" (NAME the last part of its
// src), so that a question that is only a picture is not empty; its place is added to pictures.
// Ruby is written as style says: <ruby>漢字<rt>かんじ</rt></ruby> as 漢字(かんじ), or without the
// reading when style is drop; what <rp> holds goes.
SourceText html_to_text(const SourceText& html, FuriganaStyle style = FuriganaStyle::reading,
                        std::vector<SourcePosition>* pictures = nullptr);
// The same of HTML of well-formed UTF-8 without a carriage return or a byte order mark (the text
// unpositioned reads as it stands), for a text without positions: its text as UTF-8, the lines
// joined by '\n', into text, whose memory is used again. The bytes of a character beyond ASCII
// are never markup, so they are read as they stand, never decoded.
void html_to_utf8(std::string_view html, FuriganaStyle style, std::string& text);

// True when text holds a tag html_to_text knows or a character reference: the sign that a field
// is HTML, for files that do not say.
bool looks_like_html(const SourceText& text);

}  // namespace memora::import
