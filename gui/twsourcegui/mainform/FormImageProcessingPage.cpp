/*
 * Builds the image processing page: an outer page holding a nested stack with a colour, a
 * black-and-white and a grayscale page. Sections that recur on several pages are built by shared
 * functions driven by constant tables, in which pointers to members say which field of the page
 * struct receives which widget. Object names in those sections are put together from a one-letter
 * page prefix and a common suffix. Setup creates the widgets and stores them in the fields; the
 * retranslate method later walks the same tables to set texts, so it needs a finished setup.
 * Sections found on a single page are built by hand in their setup methods.
 */
#include "gui/twsourcegui/mainform/FormImageProcessingPage.h"

#include "gui/twsourcegui/mainform/FormBuilder.h"
#include "gui/twsourcegui/widgets/CustomMessageLabel.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"

#include <QScrollArea>
#include <QStackedWidget>

using namespace mainform;

namespace form_image_processing_page {
namespace {

using P = Ui_ImageProcessingPage;
using C = PageChoice<P>;
// A pointer to a data member names a field, not a widget: Member<QFrame> can hold &P::frame_31,
// and page->*member then reads or assigns that field in a given page struct. This lets constant
// tables exist before there is a page object. It can also be null, which the tone section uses for
// an absent widget.
template <class T>
using Member = T* P::*;

// The object name of a shared section's widget on the page of prefix.
std::string Prefixed(char prefix, const char* suffix) { return std::string(1, prefix) + suffix; }

// The joined name is a temporary string that lives until the call has finished, so the callee must
// not keep the raw pointer. With prefix 'C' and suffix "SharpnessNone" the name passed on is
// "CSharpnessNone".
template <class T>
T* AddPrefixed(char prefix, QWidget* parent, QBoxLayout* layout, const char* suffix) {
    return AddNamed<T>(parent, layout, Prefixed(prefix, suffix).c_str());
}

// A choice column of a shared section added to layout: the frame, headed
// by the label when given, holding the choices named by the page's prefix
// and the captions' names, stored in the members.
template <int N>
QFrame* PrefixedColumn(P* page, char prefix, QWidget* parent, QBoxLayout* layout, const char* frameName,
                       const FormCaption (&captions)[N], const Member<Lv3CustomButton> (&members)[N],
                       CustomLabel* heading = nullptr) {
    // N is deduced from both arrays, so captions and members of different lengths do not compile.
    // The member arrays have fixed sizes in their structs, though, and a page table with too few
    // entries still compiles, leaving null member pointers that must not be dereferenced. A new
    // choice therefore needs a caption, a larger array and an entry in the table of each page that
    // has the section.
    auto* frame = AddNamed<QFrame>(parent, layout, frameName);
    QVBoxLayout* column = VBox(frame);
    // The heading has to go in before the choices to stand above them. Adding it to the layout
    // also makes it a child of the frame, so the caller can create it before the frame exists.
    if (heading) column->addWidget(heading);
    // Caption and field are matched by index alone. For the colour tone table, i = 1 creates
    // "CPresetNormalButton" and stores it in the field CPresetNormalButton; two swapped entries
    // would compile but put the buttons in the wrong fields.
    for (int i = 0; i < N; ++i) page->*members[i] = AddPrefixed<Lv3CustomButton>(prefix, frame, column, captions[i].name);
    return frame;
}

template <int N>
void SetPrefixedCaptions(P* page, const FormCaption (&captions)[N], const Member<Lv3CustomButton> (&members)[N]) {
    // Uses the same index pairing as PrefixedColumn. The fields must already hold their buttons,
    // so this cannot run before the section has been added.
    for (int i = 0; i < N; ++i) SetChoiceText(page->*members[i], captions[i]);
}

template <int N>
void AddPrefixedSliders(P* page, char prefix, QWidget* parent, QBoxLayout* layout, const char* const (&names)[N],
                        const Member<CustomSlider> (&members)[N]) {
    // Like the choices, sliders are matched to fields by position. They are given names here but
    // no captions, and the retranslate method does not touch them either.
    for (int i = 0; i < N; ++i) page->*members[i] = AddSlider(parent, layout, Prefixed(prefix, names[i]).c_str());
}

void SetLabelText(CustomLabel* label, const char* text, const char* comment = nullptr) {
    label->setText(FormText(text, comment));
}

// The look of the section headers of these pages: Minimum/Minimum, at
// least 201 wide.
HeaderLook Look(int iconSize, bool fixedHeight) {
    // Fields not set here keep the defaults of HeaderLook. The callers pass a fixed height for the
    // tone sections and the black-and-white content section, and false for the rest.
    HeaderLook look;
    look.iconSize = iconSize;
    look.minimumWidth = 201;
    look.fixedHeight = fixedHeight;
    return look;
}

// The captions of the shared sections' choices, named without the page's
// letter.
const FormCaption kToneChoices[] = {
    {"AutomaticButton", "Automatic", "ToneAdjustment"},
    {"PresetNormalButton", "Normal", "ToneAdjustment"},
    {"PresetSoftButton", "Soft", "ToneAdjustment"},
    {"PresetSharpButton", "Sharp", "ToneAdjustment"},
    {"PresetBrightButton", "Bright", "ToneAdjustment"},
    {"DownloadGammaButton", "Download Pattern...", "ToneAdjustment"},
    {"CustomButton", "Custom", "ToneAdjustment"},
};
// The order has to match the sliders array in each ToneMembers table: brightness, contrast,
// shadow, highlight, gamma.
const char* const kToneSliders[] = {"BrightnessSlider", "ContrastSlider", "ShadowSlider", "HighlightSlider",
                                    "GammaSlider"};
// Serves the colour and grayscale pages. The black-and-white page has its own list because its
// fourth choice is captioned differently.
const FormCaption kSharpness[] = {
    {"SharpnessNone", "None", nullptr},
    {"SharpnessEmphasis", "Emphasis", nullptr},
    {"SharpnessEdgeExtract", "Edge Extract", nullptr},
    {"SharpnessDeScreen", "De-Screen", nullptr},
};
// Two sliders for four choices: Emphasis and De-Screen have one, None and Edge Extract do not. The
// indexes of this array therefore do not line up with those of kSharpness.
const char* const kSharpnessSliders[] = {"SharpnessEmphasisSlider", "SharpnessDeScreenSlider"};
const FormCaption kSmoothing[] = {
    {"BackgroundSmoothingNone", "None", nullptr},
    {"BackgroundSmoothingAutomatic", "Automatic", nullptr},
    {"BackgroundSmoothingWhite", "White", nullptr},
};
const char* const kSmoothingSliders[] = {"BackgroundSmoothingSlider", "BackgroundSmoothingWhiteSlider"};
// Shared by the three pages; the black-and-white page reaches it through AddWhiteLevelColumn from
// its own content section.
const FormCaption kWhiteLevel[] = {
    {"WhiteLevelFollowerOff", "Off", nullptr},
    {"WhiteLevelFollowerOn", "On", nullptr},
    {"WhiteLevelFollowerAuto", "Auto", "WhiteLevelFollower"},
};
const FormCaption kLineReduction[] = {
    {"VerticalLineReductionOff", "Off", nullptr},
    {"VerticalLineReductionOn", "On", nullptr},
};
const FormCaption kReverse[] = {
    {"ImageInverseDisable", "Off", nullptr},
    {"ImageInverseEnable", "On", nullptr},
};
// Eleven entries, matching DropoutMembers::choices by index, so Hardware Setting is 0, Saturation
// is 6 and Custom 4... is 10. Inserting an entry in the middle shifts those after it, and both
// dropout tables must shift in the same way.
const FormCaption kDropout[] = {
    {"DropoutHardware", "Hardware Setting", nullptr},
    {"DropoutRed", "Red", nullptr},
    {"DropoutGreen", "Green", nullptr},
    {"DropoutBlue", "Blue", nullptr},
    {"DropoutWhite", "White", nullptr},
    {"DropoutNone", "None", nullptr},
    {"DropoutSaturation", "Saturation", nullptr},
    {"DropoutCustom1", "Custom 1...", nullptr},
    {"DropoutCustom2", "Custom 2...", nullptr},
    {"DropoutCustom3", "Custom 3...", nullptr},
    {"DropoutCustom4", "Custom 4...", nullptr},
};

// The members of a shared section on each of its pages, with what differs
// between the pages.
struct SectionMembers {
    // These are the three fields that AddSection receives as arguments. Applying a member pointer
    // to the page yields the field itself and not a copy of its value.
    Member<Lv2CustomButton> header;
    Member<QScrollArea> scrollArea;
    Member<QWidget> contents;
};

// The tables below initialise this struct by position, as they do the other member structs. Moving
// or inserting a field means changing each table in the same way, and two neighbouring fields of
// the same type can be swapped without a compile error.
struct ToneMembers {
    char prefix;
    const char* icon;
    int iconSize;
    int sliderSpacing;
    // Spelled out because the frame_N names carry no page letter and cannot be made from the
    // prefix. It has to agree with the field given in column.
    const char* columnName;
    SectionMembers section;
    Member<CustomMessageLabel> message;  // null on the grayscale page
    Member<QFrame> frame;
    Member<QFrame> column;
    Member<Lv3CustomButton> choices[7];
    Member<QFrame> sliderFrame;
    Member<CustomSlider> sliders[5];
};
// With this table the section's base name becomes "CToneAdjustment" and the choice column is named
// "frame_31". The icon size is 40 and the sliders have no spacing between them.
const ToneMembers kColorTone = {
    'C', "Icon_32/Icon_ToneAdjustment(color).png", 40, 0, "frame_31",
    {&P::CToneAdjustmentButton, &P::CToneAdjustmentScrollArea, &P::CToneAdjustmentContents},
    &P::CToneAdjustmentMessageLabel, &P::CToneAdjustmentFrame, &P::frame_31,
    {&P::CAutomaticButton, &P::CPresetNormalButton, &P::CPresetSoftButton, &P::CPresetSharpButton,
     &P::CPresetBrightButton, &P::CDownloadGammaButton, &P::CCustomButton},
    &P::CToneAdjustmentSliderFrame,
    {&P::CBrightnessSlider, &P::CContrastSlider, &P::CShadowSlider, &P::CHighlightSlider, &P::CGammaSlider},
};
// Uses the same gray icon as the grayscale page but at size 32, and asks for a spacing of 10
// between the sliders.
const ToneMembers kBlackandWhiteTone = {
    'B', "Icon_32/Icon_ToneAdjustment(gray).png", 32, 10, "frame_27",
    {&P::BToneAdjustmentButton, &P::BToneAdjustmentScrollArea, &P::BToneAdjustmentContents},
    &P::BToneAdjustmentMessageLabel, &P::BToneAdjustmentFrame, &P::frame_27,
    {&P::BAutomaticButton, &P::BPresetNormalButton, &P::BPresetSoftButton, &P::BPresetSharpButton,
     &P::BPresetBrightButton, &P::BDownloadGammaButton, &P::BCustomButton},
    &P::BToneAdjustmentSliderFrame,
    {&P::BBrightnessSlider, &P::BContrastSlider, &P::BShadowSlider, &P::BHighlightSlider, &P::BGammaSlider},
};
// The null takes the place of the message member and makes AddToneSection leave that label out. It
// has to stay in its position, as the entries after it are matched by order.
const ToneMembers kGrayscaleTone = {
    'G', "Icon_32/Icon_ToneAdjustment(gray).png", 40, 0, "frame_35",
    {&P::GToneAdjustmentButton, &P::GToneAdjustmentScrollArea, &P::GToneAdjustmentContents},
    nullptr, &P::GToneAdjustmentFrame, &P::frame_35,
    {&P::GAutomaticButton, &P::GPresetNormalButton, &P::GPresetSoftButton, &P::GPresetSharpButton,
     &P::GPresetBrightButton, &P::GDownloadGammaButton, &P::GCustomButton},
    &P::GToneAdjustmentSliderFrame,
    {&P::GBrightnessSlider, &P::GContrastSlider, &P::GShadowSlider, &P::GHighlightSlider, &P::GGammaSlider},
};

// Kept apart from ContentMembers so that it can be nested there for colour and grayscale and also
// stand alone for the black-and-white page, whose content section is built by hand.
struct WhiteLevelMembers {
    Member<QFrame> frame;
    Member<CustomLabel> label;
    Member<Lv3CustomButton> choices[3];
};
const WhiteLevelMembers kBlackandWhiteWhiteLevel = {
    &P::BWhiteLevelFollowerFrame, &P::BWhiteLevelFollowerLabel,
    {&P::BWhiteLevelFollowerOff, &P::BWhiteLevelFollowerOn, &P::BWhiteLevelFollowerAuto}};

// Content adjustment of colour and grayscale.
struct ContentMembers {
    char prefix;
    const char* sharpnessColumnName;
    const char* smoothingColumnName;
    SectionMembers section;
    Member<QFrame> frame;
    Member<QFrame> sharpnessColumn;
    Member<CustomLabel> sharpnessLabel;
    Member<Lv3CustomButton> sharpness[4];
    // Follows the order of kSharpnessSliders, emphasis before de-screen, not the indexes of the
    // choices above.
    Member<CustomSlider> sharpnessSliders[2];
    Member<QFrame> smoothingFrame;
    Member<QFrame> smoothingColumn;
    Member<CustomLabel> smoothingLabel;
    Member<Lv3CustomButton> smoothing[3];
    // The smoothing sliders have a frame of their own, so hiding it hides both at once. The
    // sharpness sliders have no such frame and must be handled one by one.
    Member<QFrame> smoothingSliderFrame;
    Member<CustomSlider> smoothingSliders[2];
    WhiteLevelMembers whiteLevel;
};
const ContentMembers kColorContent = {
    'C', "frame_11", "frame_34",
    {&P::CContentAdjustmentButton, &P::CContentAdjustmentScrollArea, &P::CContentAdjustmentContents},
    &P::CContentAdjustmentFrame, &P::frame_11, &P::CSharpnessLabel,
    {&P::CSharpnessNone, &P::CSharpnessEmphasis, &P::CSharpnessEdgeExtract, &P::CSharpnessDeScreen},
    {&P::CSharpnessEmphasisSlider, &P::CSharpnessDeScreenSlider},
    &P::CBackgroundSmoothingFrame, &P::frame_34, &P::CBackgroundSmoothingLabel,
    {&P::CBackgroundSmoothingNone, &P::CBackgroundSmoothingAutomatic, &P::CBackgroundSmoothingWhite},
    &P::CBackgroundSmoothingSliderFrame, {&P::CBackgroundSmoothingSlider, &P::CBackgroundSmoothingWhiteSlider},
    {&P::CWhiteLevelFollowerFrame, &P::CWhiteLevelFollowerLabel,
     {&P::CWhiteLevelFollowerOff, &P::CWhiteLevelFollowerOn, &P::CWhiteLevelFollowerAuto}},
};
const ContentMembers kGrayscaleContent = {
    'G', "frame_22", "frame_41",
    {&P::GContentAdjustmentButton, &P::GContentAdjustmentScrollArea, &P::GContentAdjustmentContents},
    &P::GContentAdjustmentFrame, &P::frame_22, &P::GSharpnessLabel,
    {&P::GSharpnessNone, &P::GSharpnessEmphasis, &P::GSharpnessEdgeExtract, &P::GSharpnessDeScreen},
    {&P::GSharpnessEmphasisSlider, &P::GSharpnessDeScreenSlider},
    &P::GBackgroundSmoothingFrame, &P::frame_41, &P::GBackgroundSmoothingLabel,
    {&P::GBackgroundSmoothingNone, &P::GBackgroundSmoothingAutomatic, &P::GBackgroundSmoothingWhite},
    &P::GBackgroundSmoothingSliderFrame, {&P::GBackgroundSmoothingSlider, &P::GBackgroundSmoothingWhiteSlider},
    {&P::GWhiteLevelFollowerFrame, &P::GWhiteLevelFollowerLabel,
     {&P::GWhiteLevelFollowerOff, &P::GWhiteLevelFollowerOn, &P::GWhiteLevelFollowerAuto}},
};

struct LineReductionMembers {
    char prefix;
    const char* columnName;
    // Passed to the layout of the frame, which receives a single item, the choice column. A gap
    // between items would therefore not show until a second widget is added.
    int frameSpacing;
    bool noFocus;  // the grayscale page's scroll area keeps Qt's focus policy
    SectionMembers section;
    Member<CustomMessageLabel> message;
    // A second message label, placed under message and above the choices; information comes below
    // the choices.
    Member<CustomMessageLabel> noEffect;
    Member<QFrame> frame;
    Member<QFrame> column;
    Member<Lv3CustomButton> choices[2];
    Member<CustomMessageLabel> information;
};
const LineReductionMembers kColorLineReduction = {
    'C', "frame_21", 0, true,
    {&P::CVerticalLineReductionButton, &P::CVerticalLineReductionScrollArea, &P::CVerticalLineReductionContents},
    &P::CVerticalLineReductionMessageLabel, &P::CVerticalLineReductionNoEffectLabel, &P::CVerticalLineReductionFrame,
    &P::frame_21, {&P::CVerticalLineReductionOff, &P::CVerticalLineReductionOn},
    &P::CVerticalLineReductionInformationLabel,
};
const LineReductionMembers kBlackandWhiteLineReduction = {
    'B', "frame_20", 6, true,
    {&P::BVerticalLineReductionButton, &P::BVerticalLineReductionScrollArea, &P::BVerticalLineReductionContents},
    &P::BVerticalLineReductionMessageLabel, &P::BVerticalLineReductionNoEffectLabel, &P::BVerticalLineReductionFrame,
    &P::frame_20, {&P::BVerticalLineReductionOff, &P::BVerticalLineReductionOn},
    &P::BVerticalLineReductionInformationLabel,
};
const LineReductionMembers kGrayscaleLineReduction = {
    'G', "frame_18", 6, false,
    {&P::GVerticalLineReductionButton, &P::GVerticalLineReductionScrollArea, &P::GVerticalLineReductionContents},
    &P::GVerticalLineReductionMessageLabel, &P::GVerticalLineReductionNoEffectLabel, &P::GVerticalLineReductionFrame,
    &P::frame_18, {&P::GVerticalLineReductionOff, &P::GVerticalLineReductionOn},
    &P::GVerticalLineReductionInformationLabel,
};

// There is no separate column member as in the other sections, because the reverse frame is itself
// the choice column.
struct ReverseMembers {
    char prefix;
    SectionMembers section;
    Member<QFrame> frame;
    Member<Lv3CustomButton> choices[2];
};
const ReverseMembers kColorReverse = {
    'C', {&P::CReverseButton, &P::CReverseScrollArea, &P::CReverseContents}, &P::CReverseFrame,
    {&P::CImageInverseDisable, &P::CImageInverseEnable}};
const ReverseMembers kBlackandWhiteReverse = {
    'B', {&P::BReverseButton, &P::BReverseScrollArea, &P::BReverseContents}, &P::BReverseFrame,
    {&P::BImageInverseDisable, &P::BImageInverseEnable}};
const ReverseMembers kGrayscaleReverse = {
    'G', {&P::GReverseButton, &P::GReverseScrollArea, &P::GReverseContents}, &P::GReverseFrame,
    {&P::GImageInverseDisable, &P::GImageInverseEnable}};

struct DropoutMembers {
    char prefix;
    bool minimumHeight;  // the black-and-white page's frames: Preferred/Minimum
    SectionMembers section;
    Member<QFrame> frame;
    Member<QFrame> column;
    // Indexes follow kDropout. The lone slider below belongs to the Saturation choice, going by
    // its object name, "DropoutSaturationSlider" after the prefix.
    Member<Lv3CustomButton> choices[11];
    Member<CustomSlider> slider;
};
const DropoutMembers kBlackandWhiteDropout = {
    'B', true, {&P::BDropoutButton, &P::BDropoutScrollArea, &P::BDropoutContents}, &P::BDropoutFrame,
    &P::BDropoutFrame_2,
    {&P::BDropoutHardware, &P::BDropoutRed, &P::BDropoutGreen, &P::BDropoutBlue, &P::BDropoutWhite, &P::BDropoutNone,
     &P::BDropoutSaturation, &P::BDropoutCustom1, &P::BDropoutCustom2, &P::BDropoutCustom3, &P::BDropoutCustom4},
    &P::BDropoutSaturationSlider};
const DropoutMembers kGrayscaleDropout = {
    'G', false, {&P::GDropoutButton, &P::GDropoutScrollArea, &P::GDropoutContents}, &P::GDropoutFrame,
    &P::GDropoutFrame_2,
    {&P::GDropoutHardware, &P::GDropoutRed, &P::GDropoutGreen, &P::GDropoutBlue, &P::GDropoutWhite, &P::GDropoutNone,
     &P::GDropoutSaturation, &P::GDropoutCustom1, &P::GDropoutCustom2, &P::GDropoutCustom3, &P::GDropoutCustom4},
    &P::GDropoutSaturationSlider};

// The section of the members on the page widget of the prefix.
Section SharedSection(P* p, QWidget* page, QBoxLayout* layout, char prefix, const char* stem, const char* icon,
                      const HeaderLook& look, const SectionMembers& m, bool noFocus = true) {
    // Prefix 'B' and stem "Dropout" give the base name "BDropout". The header, scroll area and
    // contents fields are passed as the fields themselves so that AddSection can fill them in,
    // while the returned Section gives callers the contents widget and layout to build on.
    return AddSection(page, layout, Prefixed(prefix, stem).c_str(), icon, look, p->*m.header, p->*m.scrollArea,
                      p->*m.contents, noFocus);
}

void AddToneSection(P* p, QWidget* page, QBoxLayout* layout, const ToneMembers& m) {
    // The widgets are nested as section contents, then the tone frame, and inside it the choice
    // column followed by the slider frame. The message label is placed outside the tone frame, so
    // hiding the frame leaves the message in view.
    const Section s = SharedSection(p, page, layout, m.prefix, "ToneAdjustment", m.icon, Look(m.iconSize, true),
                                    m.section);
    // Tests the table entry, not the widget: a null member pointer means that the page has no such
    // label. Without the test, the grayscale table would lead to applying a null member pointer,
    // which is undefined behaviour.
    if (m.message)
        p->*m.message = AddPrefixed<CustomMessageLabel>(m.prefix, s.contents, s.layout, "ToneAdjustmentMessageLabel");
    // The chained assignment stores the widget in the page's field and keeps a local name for use
    // as the parent of what follows.
    QFrame* frame = p->*m.frame = AddPrefixed<QFrame>(m.prefix, s.contents, s.layout, "ToneAdjustmentFrame");
    QVBoxLayout* frameLayout = VBox(frame, 6);
    p->*m.column = PrefixedColumn(p, m.prefix, frame, frameLayout, m.columnName, kToneChoices, m.choices);
    QFrame* sliders = p->*m.sliderFrame = AddPrefixed<QFrame>(m.prefix, frame, frameLayout, "ToneAdjustmentSliderFrame");
    AddPrefixedSliders(p, m.prefix, sliders, VBox(sliders, m.sliderSpacing), kToneSliders, m.sliders);
    AddVerticalStretch(frameLayout);
}

void SetToneCaptions(P* p, const ToneMembers& m) { SetPrefixedCaptions(p, kToneChoices, m.choices); }

void AddWhiteLevelColumn(P* p, char prefix, QWidget* parent, QBoxLayout* layout, const WhiteLevelMembers& m) {
    // The label has to be created before the column is built, because PrefixedColumn receives the
    // pointer by value and places it at the top. With the two statements swapped it would get the
    // null that the field started with.
    p->*m.label = Heading(Prefixed(prefix, "WhiteLevelFollowerLabel").c_str());
    p->*m.frame = PrefixedColumn(p, prefix, parent, layout, Prefixed(prefix, "WhiteLevelFollowerFrame").c_str(),
                                 kWhiteLevel, m.choices, p->*m.label);
}

void SetWhiteLevelCaptions(P* p, const WhiteLevelMembers& m) {
    SetLabelText(p->*m.label, "White Level Follower");
    SetPrefixedCaptions(p, kWhiteLevel, m.choices);
}

void AddContentSection(P* p, QWidget* page, QBoxLayout* layout, const ContentMembers& m) {
    const Section s = SharedSection(p, page, layout, m.prefix, "ContentAdjustment", "Icon_32/cleanup.png",
                                    Look(40, false), m.section);
    QFrame* frame = p->*m.frame = AddPrefixed<QFrame>(m.prefix, s.contents, s.layout, "ContentAdjustmentFrame");
    QVBoxLayout* frameLayout = VBox(frame, 6);
    p->*m.sharpnessLabel = Heading(Prefixed(m.prefix, "SharpnessLabel").c_str());
    p->*m.sharpnessColumn = PrefixedColumn(p, m.prefix, frame, frameLayout, m.sharpnessColumnName, kSharpness,
                                           m.sharpness, p->*m.sharpnessLabel);
    // These sliders go straight into the section frame, after the sharpness column and not inside
    // it. Hiding the column leaves them visible.
    AddPrefixedSliders(p, m.prefix, frame, frameLayout, kSharpnessSliders, m.sharpnessSliders);

    // The smoothing group is nested one level deeper: this frame holds both the choice column and
    // the slider frame, so it can be shown or hidden as a whole.
    QFrame* smoothing = p->*m.smoothingFrame =
        AddPrefixed<QFrame>(m.prefix, frame, frameLayout, "BackgroundSmoothingFrame");
    QVBoxLayout* smoothingLayout = VBox(smoothing, 6);
    p->*m.smoothingLabel = Heading(Prefixed(m.prefix, "BackgroundSmoothingLabel").c_str());
    p->*m.smoothingColumn = PrefixedColumn(p, m.prefix, smoothing, smoothingLayout, m.smoothingColumnName, kSmoothing,
                                           m.smoothing, p->*m.smoothingLabel);
    QFrame* sliders = p->*m.smoothingSliderFrame =
        AddPrefixed<QFrame>(m.prefix, smoothing, smoothingLayout, "BackgroundSmoothingSliderFrame");
    AddPrefixedSliders(p, m.prefix, sliders, VBox(sliders), kSmoothingSliders, m.smoothingSliders);

    // White level comes after smoothing and before the stretch; a widget added after the stretch
    // would be pushed down to the bottom edge.
    AddWhiteLevelColumn(p, m.prefix, frame, frameLayout, m.whiteLevel);
    AddVerticalStretch(frameLayout);
}

// Sets the three headings as well as the choices, since the headings of shared sections are not in
// kLabels.
void SetContentCaptions(P* p, const ContentMembers& m) {
    SetLabelText(p->*m.sharpnessLabel, "Sharpness");
    SetPrefixedCaptions(p, kSharpness, m.sharpness);
    SetLabelText(p->*m.smoothingLabel, "Background Smoothing");
    SetPrefixedCaptions(p, kSmoothing, m.smoothing);
    SetWhiteLevelCaptions(p, m.whiteLevel);
}

void AddLineReductionSection(P* p, QWidget* page, QBoxLayout* layout, const LineReductionMembers& m) {
    const Section s = SharedSection(p, page, layout, m.prefix, "VerticalLineReduction",
                                    "Icon_32/verticalLineReduction.png", Look(32, false), m.section, m.noFocus);
    p->*m.message =
        AddPrefixed<CustomMessageLabel>(m.prefix, s.contents, s.layout, "VerticalLineReductionMessageLabel");
    p->*m.noEffect =
        AddPrefixed<CustomMessageLabel>(m.prefix, s.contents, s.layout, "VerticalLineReductionNoEffectLabel");
    QFrame* frame = p->*m.frame = AddPrefixed<QFrame>(m.prefix, s.contents, s.layout, "VerticalLineReductionFrame");
    p->*m.column = PrefixedColumn(p, m.prefix, frame, VBox(frame, m.frameSpacing), m.columnName, kLineReduction,
                                  m.choices);
    // Added to the section's layout after the frame, so it appears right below the choices.
    p->*m.information =
        AddPrefixed<CustomMessageLabel>(m.prefix, s.contents, s.layout, "VerticalLineReductionInformationLabel");
    // The stretch goes into the section's layout here, not the frame's as in the tone section.
    // Inside the frame it would take up the free height there and push the information label away
    // from the choices.
    AddVerticalStretch(s.layout);
}

// The reverse section: its column ends with a stretch inside the column.
void AddReverseSection(P* p, QWidget* page, QBoxLayout* layout, const ReverseMembers& m) {
    const Section s = SharedSection(p, page, layout, m.prefix, "Reverse", "Icon_32/Icon_Reverse_32.png",
                                    Look(32, false), m.section);
    QFrame* frame = p->*m.frame = PrefixedColumn(p, m.prefix, s.contents, s.layout,
                                                 Prefixed(m.prefix, "ReverseFrame").c_str(), kReverse, m.choices);
    // QWidget::layout() returns a plain QLayout pointer and the static cast is not checked at run
    // time. It holds because PrefixedColumn gives the frame a vertical box layout; another kind of
    // layout there would make this undefined behaviour.
    AddVerticalStretch(static_cast<QVBoxLayout*>(frame->layout()));
}

void AddDropoutSection(P* p, QWidget* page, QBoxLayout* layout, const DropoutMembers& m) {
    const Section s = SharedSection(p, page, layout, m.prefix, "Dropout", "Setting Icon/Icon_DropoutColor_32.png",
                                    Look(27, false), m.section);
    QFrame* frame = p->*m.frame = AddPrefixed<QFrame>(m.prefix, s.contents, s.layout, "DropoutFrame");
    QVBoxLayout* frameLayout = VBox(frame, 6);
    // The inner column has the outer frame's name with "_2" added: for 'B', "BDropoutFrame"
    // contains "BDropoutFrame_2".
    QFrame* column = p->*m.column =
        PrefixedColumn(p, m.prefix, frame, frameLayout, Prefixed(m.prefix, "DropoutFrame_2").c_str(), kDropout, m.choices);
    // Sets the policy on both the outer frame and the inner column, so it has to come after both
    // have been created.
    if (m.minimumHeight)
        for (QFrame* f : {frame, column}) f->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Belongs to the outer frame and follows the whole choice column, so it appears under Custom
    // 4... and not next to Saturation.
    p->*m.slider = AddSlider(frame, frameLayout, Prefixed(m.prefix, "DropoutSaturationSlider").c_str());
    AddVerticalStretch(frameLayout);
}

// The black-and-white page's own sections.
const C kMethods[] = {
    {{"TVQButton", "Dynamic Threshold", nullptr}, &P::TVQButton},
    {{"StaticThresholdButton", "Static Threshold", nullptr}, &P::StaticThresholdButton},
    {{"ATVQButton", "Advanced TVQ", nullptr}, &P::ATVQButton},
    {{"STVQButton", "STVQ", nullptr}, &P::STVQButton},
    {{"HalftoneButton", "Halftone", nullptr}, &P::HalftoneButton},
    {{"SEE_Button", "SEE", nullptr}, &P::SEE_Button},
};
// These entries hold the caption and the field together, so the two cannot get out of step as
// parallel arrays can. The object name is still a separate string and has to be kept equal to the
// field's name by hand.
const C kHalftones[] = {
    {{"HalftoneDitherPattern0", "Dither Pattern 0", nullptr}, &P::HalftoneDitherPattern0},
    {{"HalftoneDitherPattern1", "Dither Pattern 1", nullptr}, &P::HalftoneDitherPattern1},
    {{"HalftoneDitherPattern2", "Dither Pattern 2", nullptr}, &P::HalftoneDitherPattern2},
    {{"HalftoneDitherPattern3", "Dither Pattern 3", nullptr}, &P::HalftoneDitherPattern3},
    {{"CustomHalftone", "Download Pattern...", nullptr}, &P::CustomHalftone},
    {{"ErrorDiffusion", "Error Diffusion", nullptr}, &P::ErrorDiffusion},
};
// Repeats the captions of kHalftones for a second set of buttons. The SEE_ prefix keeps the fields
// and object names distinct, so a change to one list of patterns has to be made in the other as
// well.
const C kSeeHalftones[] = {
    {{"SEE_HalftoneDitherPattern0", "Dither Pattern 0", nullptr}, &P::SEE_HalftoneDitherPattern0},
    {{"SEE_HalftoneDitherPattern1", "Dither Pattern 1", nullptr}, &P::SEE_HalftoneDitherPattern1},
    {{"SEE_HalftoneDitherPattern2", "Dither Pattern 2", nullptr}, &P::SEE_HalftoneDitherPattern2},
    {{"SEE_HalftoneDitherPattern3", "Dither Pattern 3", nullptr}, &P::SEE_HalftoneDitherPattern3},
    {{"SEE_CustomHalftone", "Download Pattern...", nullptr}, &P::SEE_CustomHalftone},
    {{"SEE_ErrorDiffusion", "Error Diffusion", nullptr}, &P::SEE_ErrorDiffusion},
};
const C kPatternRemoval[] = {
    {{"BackgroundPatternRemovalDisableButton", "Off", nullptr}, &P::BackgroundPatternRemovalDisableButton},
    {{"BackgroundPatternRemovalStandardButton", "On (Standard)", nullptr}, &P::BackgroundPatternRemovalStandardButton},
    {{"BackgroundPatternRemovalAdvancedButton", "On (Advanced)", nullptr}, &P::BackgroundPatternRemovalAdvancedButton},
};
// The fourth choice reads "Smoothing" here, while the field and object name still say DeScreen.
// The colour and grayscale pages show "De-Screen" for their counterpart.
const C kBlackandWhiteSharpness[] = {
    {{"BSharpnessNone", "None", nullptr}, &P::BSharpnessNone},
    {{"BSharpnessEmphasis", "Emphasis", nullptr}, &P::BSharpnessEmphasis},
    {{"BSharpnessEdgeExtract", "Edge Extract", nullptr}, &P::BSharpnessEdgeExtract},
    {{"BSharpnessDeScreen", "Smoothing", nullptr}, &P::BSharpnessDeScreen},
};
// Used by the colour page, although it stands among the black-and-white tables.
const C ksRGB[] = {
    {{"CsRGBDisableButton", "Off", nullptr}, &P::CsRGBDisableButton},
    {{"CsRGBEnableButton", "On", nullptr}, &P::CsRGBEnableButton},
};
// Covers the headings created through AddChoiceColumn with a label argument. Adding another headed
// column that way calls for an entry here, or its label gets no text from the retranslate method.
const MemberText<P, CustomLabel> kLabels[] = {
    {&P::HalftoneLabel, "Halftone Pattern", nullptr},
    {&P::SEE_HalftoneLabel, "Halftone Pattern", nullptr},
    {&P::BackgroundPatternLabel, "Background Pattern Removal", nullptr},
    {&P::BSharpnessLabel, "Sharpness", nullptr},
};

// The layout made here is not returned; callers fetch it again with page->layout(). A
// QStackedWidget numbers its pages in the order they are added, so the order of calls to this
// function fixes the page indexes.
QWidget* AddImagePage(QStackedWidget* stack, const char* name) {
    auto* page = Named<QWidget>(stack, name);
    VBox(page);
    stack->addWidget(page);
    return page;
}

}  // namespace
}  // namespace form_image_processing_page

void Ui_ImageProcessingPage::setupImageProcessingPage(QStackedWidget* stackedWidget) {
    using namespace form_image_processing_page;
    ImageProcessingPage = Named<QWidget>(stackedWidget, "ImageProcessingPage");
    ImageProcessingPage->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    QVBoxLayout* layout = VBox(ImageProcessingPage);
    // Must exist before the three calls below, because each of them adds its page to this stack.
    ImageModeStackedWidget = AddNamed<QStackedWidget>(ImageProcessingPage, layout, "ImageModeStackedWidget");
    // The order gives the indexes in the nested stack: colour 0, black-and-white 1, grayscale 2.
    // Code that selects a page by number depends on it. Colour is also the page shown at first,
    // since a QStackedWidget makes the first page added the current one.
    setupColorPage();
    setupBlackandWhitePage();
    setupGrayscalePage();
    // Appended at the end of the outer stack, so this page's index there depends on when the
    // method is called relative to the setup of the other pages.
    stackedWidget->addWidget(ImageProcessingPage);
}

void Ui_ImageProcessingPage::setupColorPage() {
    using namespace form_image_processing_page;
    ColorPage = AddImagePage(ImageModeStackedWidget, "ColorPage");
    // The cast relies on AddImagePage having installed a vertical box layout.
    auto* layout = static_cast<QVBoxLayout*>(ColorPage->layout());
    AddToneSection(this, ColorPage, layout, kColorTone);
    AddContentSection(this, ColorPage, layout, kColorContent);
    AddLineReductionSection(this, ColorPage, layout, kColorLineReduction);

    // Built by hand because no other page has it. "CsRGB" is written out in full as the base name;
    // no prefix is joined on. Its place between line reduction and reverse decides where it
    // appears on the page.
    const Section s = AddSection(ColorPage, layout, "CsRGB", "Icon_32/Icon_sRGBOutput_32.png", Look(32, false),
                                 CsRGBButton, CsRGBScrollArea, CsRGBContents);
    CsRGBMessageLabel = AddNamed<CustomMessageLabel>(CsRGBContents, s.layout, "CsRGBMessageLabel");
    // Must follow AddSection, which fills CsRGBContents; before that the parent passed here would
    // be null.
    CsRGBFrame = AddChoiceColumn(this, CsRGBContents, s.layout, "CsRGBFrame", ksRGB);
    AddVerticalStretch(static_cast<QVBoxLayout*>(CsRGBFrame->layout()));

    AddReverseSection(this, ColorPage, layout, kColorReverse);
}

void Ui_ImageProcessingPage::setupBlackandWhitePage() {
    using namespace form_image_processing_page;
    BlackandWhitePage = AddImagePage(ImageModeStackedWidget, "BlackandWhitePage");
    auto* layout = static_cast<QVBoxLayout*>(BlackandWhitePage->layout());
    // The sections stack up in call order, so binarization comes first, and tone, content, line
    // reduction, dropout and reverse follow.
    setupBinarizationSection(layout);
    AddToneSection(this, BlackandWhitePage, layout, kBlackandWhiteTone);
    setupBlackandWhiteContentSection(layout);
    AddLineReductionSection(this, BlackandWhitePage, layout, kBlackandWhiteLineReduction);
    AddDropoutSection(this, BlackandWhitePage, layout, kBlackandWhiteDropout);
    AddReverseSection(this, BlackandWhitePage, layout, kBlackandWhiteReverse);
}

void Ui_ImageProcessingPage::setupGrayscalePage() {
    using namespace form_image_processing_page;
    GrayscalePage = AddImagePage(ImageModeStackedWidget, "GrayscalePage");
    auto* layout = static_cast<QVBoxLayout*>(GrayscalePage->layout());
    AddToneSection(this, GrayscalePage, layout, kGrayscaleTone);
    AddContentSection(this, GrayscalePage, layout, kGrayscaleContent);
    AddLineReductionSection(this, GrayscalePage, layout, kGrayscaleLineReduction);
    AddDropoutSection(this, GrayscalePage, layout, kGrayscaleDropout);
    AddReverseSection(this, GrayscalePage, layout, kGrayscaleReverse);
}

void Ui_ImageProcessingPage::setupBinarizationSection(QVBoxLayout* page) {
    using namespace form_image_processing_page;
    const Section s = AddSection(BlackandWhitePage, page, "Binarization", "Icon_32/Icon_BinarizeMethod.png",
                                 Look(40, false), BinarizationButton, BinarizationScrollArea, BinarizationContents);
    BinarizationFrame = AddNamed<QFrame>(BinarizationContents, s.layout, "BinarizationFrame");
    QVBoxLayout* frame = VBox(BinarizationFrame, 6);
    frame_25 = AddChoiceColumn(this, BinarizationFrame, frame, "frame_25", kMethods);
    // Holds the addresses of the fields, so that the loop can assign the fields themselves. It
    // runs in parallel with names, and the bound of 5 in the loop is written by hand: a sixth
    // slider has to be added to both arrays and to the bound, or it is not created.
    CustomSlider** sliders[] = {&DSensitivitySlider, &DBackgroundThresholdSlider, &SThresholdSlider, &ATVQSlider,
                                &STVQSlider};
    const char* names[] = {"DSensitivitySlider", "DBackgroundThresholdSlider", "SThresholdSlider", "ATVQSlider",
                           "STVQSlider"};
    for (int i = 0; i < 5; ++i) *sliders[i] = AddSlider(BinarizationFrame, frame, names[i]);
    // The label is passed by address so that the helper can store the heading it creates; its text
    // comes later from kLabels.
    HalftoneFrame = AddChoiceColumn(this, BinarizationFrame, frame, "HalftoneFrame", kHalftones, &HalftoneLabel,
                                    "HalftoneLabel");
    SEE_HalftoneFrame = AddChoiceColumn(this, BinarizationFrame, frame, "SEE_HalftoneFrame", kSeeHalftones,
                                        &SEE_HalftoneLabel, "SEE_HalftoneLabel");
    // Puts 10 pixels above each halftone group to set it off from what precedes it. This needs the
    // finished frames, since the margins belong to the layouts installed in them.
    for (QFrame* halftones : {HalftoneFrame, SEE_HalftoneFrame}) SetMargins(halftones->layout(), QMargins(0, 10, 0, 0));
    AddVerticalStretch(frame);
}

void Ui_ImageProcessingPage::setupBlackandWhiteContentSection(QVBoxLayout* page) {
    using namespace form_image_processing_page;
    const Section s =
        AddSection(BlackandWhitePage, page, "BContentAdjustment", "Icon_32/cleanup.png", Look(40, true),
                   BContentAdjustmentButton, BContentAdjustmentScrollArea, BContentAdjustmentContents);
    BContentAdjustmentFrame = AddNamed<QFrame>(BContentAdjustmentContents, s.layout, "BContentAdjustmentFrame");
    QVBoxLayout* frame = VBox(BContentAdjustmentFrame, 6);
    BCharacterThicknessSlider = AddSlider(BContentAdjustmentFrame, frame, "BCharacterThicknessSlider");
    BFadingCompensationSlider = AddSlider(BContentAdjustmentFrame, frame, "BFadingCompensationSlider");
    BNoiseRemovalSlider = AddSlider(BContentAdjustmentFrame, frame, "BNoiseRemovalSlider");

    // Wraps the choice column together with its message label, so one frame controls both.
    BBackgroundPatternRemovalFrame =
        AddNamed<QFrame>(BContentAdjustmentFrame, frame, "BBackgroundPatternRemovalFrame");
    QVBoxLayout* removal = VBox(BBackgroundPatternRemovalFrame, 6);
    frame_12 = AddChoiceColumn(this, BBackgroundPatternRemovalFrame, removal, "frame_12", kPatternRemoval,
                               &BackgroundPatternLabel, "BackgroundPatternLabel");
    BBackgroundPatternRemovalMessageLabel =
        AddNamed<CustomMessageLabel>(BBackgroundPatternRemovalFrame, removal, "BBackgroundPatternRemovalMessageLabel");

    BSharpnessFrame = AddChoiceColumn(this, BContentAdjustmentFrame, frame, "BSharpnessFrame", kBlackandWhiteSharpness,
                                      &BSharpnessLabel, "BSharpnessLabel");
    // Placed inside BSharpnessFrame, below the four choices. On the other two pages the sharpness
    // sliders stand beside the column in the section frame, so hiding the sharpness frame takes
    // the sliders along here but not there.
    frame_13 = AddNamed<QFrame>(BSharpnessFrame, static_cast<QVBoxLayout*>(BSharpnessFrame->layout()), "frame_13");
    QVBoxLayout* sharpnessSliders = VBox(frame_13, 0, QMargins(0, 6, 0, 0));
    BSharpnessEmphasisSlider = AddSlider(frame_13, sharpnessSliders, "BSharpnessEmphasisSlider");
    BSharpnessDeScreenSlider = AddSlider(frame_13, sharpnessSliders, "BSharpnessDeScreenSlider");

    // The line is created as a child of the content frame and then added to the layout explicitly.
    // Without addWidget it would have no place in the vertical order.
    CleanupLine = HorizontalLine(BContentAdjustmentFrame, "CleanupLine");
    frame->addWidget(CleanupLine);
    // The shared helper is used with a table of its own, as this page has no ContentMembers. The
    // stretch has to stay after it so that the widgets keep to the top.
    AddWhiteLevelColumn(this, 'B', BContentAdjustmentFrame, frame, kBlackandWhiteWhiteLevel);
    AddVerticalStretch(frame);
}

// Sets texts on widgets that already exist and creates none, so it can run again after a change of
// language. The window argument is not used. Section headers, message labels and sliders get no
// text here.
void Ui_ImageProcessingPage::retranslateImageProcessingPage(QWidget*) {
    using namespace form_image_processing_page;
    for (const ToneMembers* m : {&kColorTone, &kBlackandWhiteTone, &kGrayscaleTone}) SetToneCaptions(this, *m);
    // The black-and-white page is missing from this loop because its content section has separate
    // tables, applied further down.
    for (const ContentMembers* m : {&kColorContent, &kGrayscaleContent}) SetContentCaptions(this, *m);
    for (const LineReductionMembers* m : {&kColorLineReduction, &kBlackandWhiteLineReduction, &kGrayscaleLineReduction})
        SetPrefixedCaptions(this, kLineReduction, m->choices);
    for (const ReverseMembers* m : {&kColorReverse, &kBlackandWhiteReverse, &kGrayscaleReverse})
        SetPrefixedCaptions(this, kReverse, m->choices);
    // Two tables, since the colour page has no dropout section.
    for (const DropoutMembers* m : {&kBlackandWhiteDropout, &kGrayscaleDropout})
        SetPrefixedCaptions(this, kDropout, m->choices);
    ApplyChoiceCaptions(this, ksRGB);
    ApplyChoiceCaptions(this, kMethods);
    ApplyChoiceCaptions(this, kHalftones);
    ApplyChoiceCaptions(this, kSeeHalftones);
    ApplyChoiceCaptions(this, kPatternRemoval);
    ApplyChoiceCaptions(this, kBlackandWhiteSharpness);
    // Needed separately because the other two pages get their white level captions through
    // SetContentCaptions.
    SetWhiteLevelCaptions(this, kBlackandWhiteWhiteLevel);
    ApplyMemberTexts(this, kLabels);
}
