#pragma once

#include "import/source_text.hpp"

namespace memora::import {

// Plain text from a field written in HTML, as flash-card applications export it: <br> and the
// boundaries of block elements (<div>, <p>, <li>, headings, table rows, ...) become line breaks,
// a list item begins with "- ", every other tag is dropped (the contents of <script> and <style>
// with it), comments too, and character references (&amp;, &#12354;, &#x3042;) become their
// characters. Runs of white space read as one blank, as a browser shows them, except inside
// <pre>; &nbsp; is a blank that is kept. A "<" or "&" that begins no tag or reference stays.
// Each character keeps the position of the text it came from (an entity's "&").
SourceText html_to_text(const SourceText& html);

// True when text holds a tag html_to_text knows or a character reference: the sign that a field
// is HTML, for files that do not say.
bool looks_like_html(const SourceText& text);

}  // namespace memora::import
