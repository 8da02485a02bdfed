/*
 * Looks up dialog texts by number in one constant table that holds both languages. The caller
 * picks the language through the id alone: 2012 gives THRESHOLD and 2112 its Japanese text.
 * DialogString scans the rows from the top and builds a new QString from the first match, so a
 * lookup changes nothing and calls can come in any order.
 */
#include "companions/mondrel/DialogStrings.h"

namespace mondrel {
namespace dialogstrings {

// The rows stand in pairs, so the ids do not rise through the table: 2000, 2100, 2001, 2101. A
// binary search would miss rows. A text that is the same in both languages, such as OFF at 2015
// and 2115, still needs both rows, because no lookup falls back to English.
struct Row {
    // Must be unique, since a second row with the same id would never be reached. Add 100 only to
    // an English id: 2100 + 100 is 2200, which is a different text, not an empty one.
    int id;
    // Must be UTF-8 in the built program too, because DialogString decodes it with fromUtf8.
    const char* text;  // UTF-8
};

// English at n, Japanese at n + 100.
constexpr Row kRows[] = {
    {2000, "<<< Image Processing >>>"}, {2100, "<<< 画像処理 >>>"},
    {2001, "[ Text ] Fixed Threshold"}, {2101, "［文字］固定二値"},
    {2002, "[ Text ] Dynamic Threshold for OCR"}, {2102, "［文字］ＯＣＲ用自動二値(OCRTVQ)"},
    {2003, "[ Text ] Dynamic Threshold for FORM"}, {2103, "［文字］帳票用自動二値(FORMTVQ)"},
    {2004, "[Photo] Halftone by DITHER"}, {2104, "［写真］ディザ"},
    {2005, "[Photo] Halftone by MINIMIZE AVERAGE ERROR"}, {2105, "［写真］平均誤差最小法"},
    {2006, "[Photo] Halftone by RANDOM DITHER"}, {2106, "［写真］ランダムディザ"},
    {2011, "<< FIXED THRESHOLD >>"}, {2111, "固定二値"},
    {2012, "THRESHOLD"}, {2112, "しきい値"},
    {2013, "<< DYNAMIC THRESHOLD for OCR >>"}, {2113, "ＯＣＲ用自動二値"},
    {2014, "PRE FILTER"}, {2114, "プリフィルタ"},
    {2015, "OFF"}, {2115, "OFF"},
    {2016, "Ball Point Pen Filter"}, {2116, "ボールペンフィルタ"},
    {2017, "GRADATION"}, {2117, "グラデーション"},
    {2018, "GRADATION 0"}, {2118, "グラデーション０"}, {2019, "GRADATION 1"}, {2119, "グラデーション１"},
    {2020, "GRADATION 2"}, {2120, "グラデーション２"}, {2021, "GRADATION 3"}, {2121, "グラデーション３"},
    {2022, "THRESHOLD TABLE"}, {2122, "しきい値テーブル"},
    {2023, "THRESHOLD TABLE 0"}, {2123, "しきい値テーブル０"}, {2024, "THRESHOLD TABLE 1"}, {2124, "しきい値テーブル１"},
    {2025, "THRESHOLD TABLE 2"}, {2125, "しきい値テーブル２"}, {2026, "THRESHOLD TABLE 3"}, {2126, "しきい値テーブル３"},
    {2027, "THRESHOLD TABLE 4"}, {2127, "しきい値テーブル４"}, {2028, "THRESHOLD TABLE 5"}, {2128, "しきい値テーブル５"},
    {2029, "THRESHOLD TABLE 6"}, {2129, "しきい値テーブル６"}, {2030, "THRESHOLD TABLE 7"}, {2130, "しきい値テーブル７"},
    {2031, "NOISE REMOVAL"}, {2131, "ゴミトリ"},
    {2032, "2x2"}, {2132, "2x2"}, {2033, "3x3"}, {2133, "3x3"}, {2034, "4x4"}, {2134, "4x4"}, {2035, "5x5"}, {2135, "5x5"},
    {2036, "SMOOTHING"}, {2136, "スムージング"},
    {2037, "OFF"}, {2137, "OFF"}, {2038, "OCR"}, {2138, "OCR"}, {2039, "IMAGE"}, {2139, "イメージ"},
    {2040, "<< DYNAMIC THRESHOLD for FORM >>"}, {2140, "帳票用自動二値"},
    {2041, "SENSITIVITY"}, {2141, "感度"},
    {2042, "THRESHOLD"}, {2142, "しきい値"},
    {2043, "<< DITHER >>"}, {2143, "ディザ"},
    {2044, "HALFTONE"}, {2144, "パターン"},
    {2045, "DITHER 0"}, {2145, "ディザ０"}, {2046, "DITHER 1"}, {2146, "ディザ１"},
    {2047, "DITHER 2"}, {2147, "ディザ２"}, {2048, "DITHER 3"}, {2148, "ディザ３"},
    {2049, "BRIGHTNESS"}, {2149, "ブライトネス"},
    {2050, "CONTRAST"}, {2150, "コントラスト"},
    {2051, "HI-SPEED"}, {2151, "HI-SPEED"},
    {2052, "<< MINIMIZE AVERAGE ERROR >>"}, {2152, "平均誤差最小法"},
    {2056, "<< RANDOM DITHER >>"}, {2156, "ランダム・ディザ"},
    {2057, "OUTLINE DETECTION THRESHOLD"}, {2157, "輪郭抽出しきい値"},
    {2061, "FILTER"}, {2161, "フィルタ"},
    {2062, "NO FILTER"}, {2162, "無効"}, {2063, "AVERAGE 3x3"}, {2163, "３ｘ３平滑化"},
    {2064, "AVERAGE 3x5"}, {2164, "３ｘ５平滑化"}, {2065, "EMPHASIS 3x3"}, {2165, "３ｘ３強調"},
    {2066, "MEDIAN 3x3"}, {2166, "MEDIAN 3x3"},
    {2083, "RESET"}, {2183, "リセット"},
    {2084, "BASE DITHER/GRADATION"}, {2184, "ディザパターン／階調性"},
    {2085, "TEXT FINE [2x2 SOLID]"}, {2185, "文字優先[2x2:濃い]"},
    {2086, "PHOTO FINE [8x8 BRIGHT]"}, {2186, "写真優先[8x8:明るい]"},
    {2087, "! UNRECOVERBLE PARAMETER CORRECTED "}, {2187, "！不当な設定のため補正されました"},
    {2089, "DETAIL"}, {2189, "設定詳細"},
    {2090, "ENTRY"}, {2190, "登録"},
    {2091, "OK"}, {2191, "了解"},
    {2092, "Cancel"}, {2192, "ｷｬﾝｾﾙ"},
    {2093, "higher =>"}, {2193, "高い =>"}, {2094, "<= lower"}, {2194, "<= 低い"},
    {2095, "<= fast"}, {2195, "<= 速い"}, {2096, "slow =>"}, {2196, "遅い =>"},
    {2097, "<= darker"}, {2197, "<= 濃い"}, {2098, "lighter =>"}, {2198, "薄い =>"},
    {2200, "<= TEXT"}, {2300, "<=文字"}, {2201, "PHOTO =>"}, {2301, "写真=>"},
};

}  // namespace dialogstrings

QString DialogString(int id) {
    for (const dialogstrings::Row& row : dialogstrings::kRows)
        if (row.id == id) return QString::fromUtf8(row.text);
    // A null QString, reached for the gaps in the numbering as well, such as 2007 to 2010 or 2088.
    return {};
}

}  // namespace mondrel
