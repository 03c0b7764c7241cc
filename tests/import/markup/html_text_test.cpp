/*
 * Checks the conversion of HTML fields to plain text, and the test that decides whether a text is
 * HTML at all. One table of cases runs through both converters, html_to_text on positioned
 * characters and html_to_utf8 on bytes, so a change to one that the other lacks shows up here.
 * Separate tests cover dropped ruby readings, the file positions of characters and pictures, and
 * looks_like_html.
 */
#include "import/markup/html_text.hpp"

#include <gtest/gtest.h>

#include "import_fixture.hpp"

namespace memora::import {
namespace {

using testing::text;

struct HtmlCase {
  const char* html;
  const char* expected;
};

class HtmlToText : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(HtmlToText, GivesWhatABrowserShows) {
  EXPECT_EQ(to_utf8(html_to_text(text(GetParam().html))), GetParam().expected) << GetParam().html;
}

// Read from its bytes, the text is the same, the memory it is written into used again.
TEST_P(HtmlToText, GivesTheSameFromUtf8) {
  // Filled beforehand, so that a converter which appended to the string instead of replacing its
  // content would fail.
  std::string made = "what the text before left";
  html_to_utf8(GetParam().html, FuriganaStyle::reading, made);
  EXPECT_EQ(made, GetParam().expected) << GetParam().html;
}

// Breaks before the first text vanish, while two between texts leave an empty line. The ">" inside
// the quoted title does not end its tag. A sound tag passes through unchanged, as it is no HTML.
INSTANTIATE_TEST_SUITE_P(
    Fields, HtmlToText,
    ::testing::Values(
        HtmlCase{"a<br>b<br/>c<BR />d", "a\nb\nc\nd"}, HtmlCase{"<br><br>x", "x"},
        HtmlCase{"a<br><br>b", "a\n\nb"}, HtmlCase{"<div>一</div><div>二</div>三", "一\n二\n三"},
        HtmlCase{"<p>para</p>\n  <p>next</p>", "para\nnext"},
        HtmlCase{"list:<ul><li>one</li><li> two </li></ul>end", "list:\n- one\n- two\nend"},
        HtmlCase{"<b>bold</b> <span class=\"x\" title='a>b'>text</span>", "bold text"},
        HtmlCase{"a \n\t  b", "a b"}, HtmlCase{"<br> a\u3000 <br>\u3000 <br>b \u3000\t", "a\n\nb"},
        HtmlCase{"<pre>  x\n    y</pre>", "  x\n    y"},
        HtmlCase{"&lt;tag&gt; &amp; &quot;q&quot; &apos;s&#39;", "<tag> & \"q\" 's'"},
        HtmlCase{"&#12354;&#x3044;&#X3046;", "あいう"}, HtmlCase{"a&nbsp;&nbsp;b", "a  b"},
        HtmlCase{"&eacute;&hellip;&mdash;&AElig;&zwnj;", "é…—Æ\u200C"},
        HtmlCase{"&unknown; &#xZZ; & &;", "&unknown; &#xZZ; & &;"},
        HtmlCase{"x < y and y > z", "x < y and y > z"},
        HtmlCase{"<!-- note --><!DOCTYPE html>shown", "shown"},
        HtmlCase{"<script>var a = '<b>';</script><style>p{}</style>kept", "kept"},
        HtmlCase{"<img src=\"media/cat.jpg\">[sound:neko.mp3]", "[画像 cat.jpg][sound:neko.mp3]"},
        HtmlCase{"<IMG alt=x SRC='a b.png'/>", "[画像 a b.png]"},
        HtmlCase{"<ruby>漢字<rp>(</rp><rt>かんじ</rt><rp>)</rp></ruby>です", "漢字(かんじ)です"},
        HtmlCase{"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\nc"},
        // Elements hidden by their style go with what they hold, nested ones of their name too;
        // a hidden block breaks no line, as it makes no box.
        HtmlCase{"a<div style=\"display:none\">x<div>y</div>z</div>b", "ab"},
        HtmlCase{"<span style='color: red; DISPLAY : none !important'>x</span>shown", "shown"},
        HtmlCase{"<img style=\"display:none\" src=\"x.png\">after", "after"},
        HtmlCase{"<span style=\"display:none-ish\">kept</span>", "kept"}));

TEST(HtmlToText, RubyWithoutItsReadingAndThePlaceOfEachPicture) {
  std::vector<SourcePosition> pictures;
  EXPECT_EQ(to_utf8(html_to_text(text("<ruby>日本<rt>にほん</rt></ruby><img src=x.jpg>"),
                                 FuriganaStyle::drop, &pictures)),
            "日本[画像 x.jpg]");
  // Columns count characters, not bytes: <ruby> fills 1 to 6, 日本 7 and 8, the rt element 9 to 20
  // and </ruby> 21 to 27, so the picture's tag starts at 28.
  EXPECT_EQ(pictures, (std::vector<SourcePosition>{{1, 28}}));
  std::string made;
  html_to_utf8("<ruby>日本<rt>にほん</rt></ruby>", FuriganaStyle::drop, made);
  EXPECT_EQ(made, "日本");
}

TEST(HtmlToText, CharactersKeepTheirPlaceInTheFile) {
  SourceText plain = html_to_text(text("<b>x</b>&#x1F600;"));
  // The reference gives a single element, although U+1F600 takes four bytes in UTF-8.
  ASSERT_EQ(plain.size(), 2u);
  // The tag <b> fills columns 1 to 3, and its closing tag 5 to 8.
  EXPECT_EQ(plain[0].at, (SourcePosition{1, 4}));
  EXPECT_EQ(plain[1].at, (SourcePosition{1, 9}));  // the "&" of the reference
}

TEST(LooksLikeHtml, KnownTagsAndReferencesOnly) {
  EXPECT_TRUE(looks_like_html(text("a<br>b")));
  EXPECT_TRUE(looks_like_html(text("<div>x</div>")));
  EXPECT_TRUE(looks_like_html(text("Tom &amp; Jerry")));
  // Comparison signs, a bare "&" and a tag-like name such as <T> or <int> must not turn plain text
  // into HTML, which would lose characters from it.
  EXPECT_FALSE(looks_like_html(text("x < y, <T> and a & b")));
  EXPECT_FALSE(looks_like_html(text("vector<int> v")));
}

}  // namespace
}  // namespace memora::import
