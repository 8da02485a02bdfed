// How a character is drawn in a vertical column, as the faces' vertical
// forms draw it: upright as in a line; turned a quarter clockwise about the
// centre of its cell (brackets, bars, dashes, the wave dash and the
// ellipsis); or its ink moved from the lower left of its cell to the upper
// right (the comma and stop marks and the small kana). The dictionary
// builder trains the turned forms, the comparison and the tests draw
// columns with them.
#pragma once

enum class VerticalForm { kUpright, kTurned, kMoved };

inline VerticalForm vertical_form(char32_t c) {
    switch (c) {
    case U'＿': case U'ー': case U'−': case U'－': case U'‐': case U'〜': case U'～': case U'｜': case U'…':
    case U'（': case U'）': case U'〔': case U'〕': case U'［': case U'］': case U'｛': case U'｝': case U'〈':
    case U'〉': case U'《': case U'》': case U'「': case U'」': case U'『': case U'』': case U'【': case U'】':
        return VerticalForm::kTurned;
    case U'、': case U'。': case U'，': case U'．': case U'ぁ': case U'ぃ': case U'ぅ': case U'ぇ': case U'ぉ':
    case U'っ': case U'ゃ': case U'ゅ': case U'ょ': case U'ゎ': case U'ァ': case U'ィ': case U'ゥ': case U'ェ':
    case U'ォ': case U'ッ': case U'ャ': case U'ュ': case U'ョ': case U'ヮ': case U'ヵ': case U'ヶ':
        return VerticalForm::kMoved;
    default:
        return VerticalForm::kUpright;
    }
}
