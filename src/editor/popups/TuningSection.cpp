/*
 * Builds the tuning column of the settings pop-up: a mode list, A4 and glide faders with their
 * value labels, the loaded scale and mapping names with load and clear buttons, and a message line
 * for errors or the scale's description. Each change copies the processor's TuningSettings, edits
 * the copy and hands it to the processor through apply or setTuning. The section then redraws from
 * what the processor kept. The two faders use this section as their callback, and it converts
 * between fader positions and hertz or seconds itself. Files come through a replaceable
 * TuningFileDialogs and are answered later through a weak reference, so setUp must run first to
 * set the processor, owner, dialogs and recent-folder store.
 */
#include "editor/popups/TuningSection.h"

#include "editor/widgets/EditorFonts.h"
#include "editor/widgets/EditorImages.h"
#include "processor/BramorAudioProcessor.h"
#include "tuning/ScalaFiles.h"

#include <cmath>

namespace dolm
{
namespace
{
// Colours of the texts the section writes (assets/art/palette.txt).
const juce::Colour fileNameColour { 0xfff0f0f0 }; // list_text_light, on the wells
const juce::Colour valueColour { 0xfff0eee9 };    // modal_value, on the panel
const juce::Colour errorColour { 0xfff3a64a };    // modal_error, on the panel

constexpr double a4Span = TuningSettings::maxA4 - TuningSettings::minA4;

/** A4 in tenths of a hertz, as the value shows it. */
double a4OfFader (float normalised)
{
    // Clamps the position to 0..1, maps it linearly onto minA4..maxA4 and rounds to 0.1 Hz, so the
    // stored value is exactly what a4Text shows.
    const double hz = TuningSettings::minA4 + a4Span * juce::jlimit (0.0, 1.0, (double) normalised);
    return std::round (hz * 10.0) / 10.0;
}

// The inverse of a4OfFader, with hz first passed through limitA4.
float faderOfA4 (double hz) { return (float) ((TuningSettings::limitA4 (hz) - TuningSettings::minA4) / a4Span); }

/** The glide grows with the square of the fader, so short glides get most of its travel; in
    hundredths of a second. */
double glideOfFader (float normalised)
{
    const double v = juce::jlimit (0.0, 1.0, (double) normalised);
    // Squaring makes halfway along the fader give a quarter of maxGlideSeconds, rounded to 0.01 s
    // to match glideText.
    return std::round (TuningSettings::maxGlideSeconds * v * v * 100.0) / 100.0;
}

float faderOfGlide (double seconds)
{
    // The inverse of glideOfFader, sqrt(seconds / max), so a quarter of the maximum sits at
    // position 0.5.
    return (float) std::sqrt (TuningSettings::limitGlide (seconds) / TuningSettings::maxGlideSeconds);
}

juce::String a4Text (double hz) { return juce::String (hz, 1) + " Hz"; }
juce::String glideText (double seconds) { return juce::String (seconds, 2) + " s"; }

void styleLabel (juce::Label& label, juce::Colour colour, float height, juce::Justification justification,
                 int sideInset)
{
    // The side inset keeps file names off the edges of their wells.
    label.setBorderSize ({ 0, sideInset, 0, sideInset });
    label.setColour (juce::Label::textColourId, colour);
    label.setFont (EditorFonts::get (0, height));
    label.setJustificationType (justification);
    label.setMinimumHorizontalScale (1.0f); // long names end in an ellipsis rather than squeeze
    label.setInterceptsMouseClicks (false, false);
}
} // namespace

const juce::StringArray& TuningSection::modeEntryNames()
{
    // An entry's index equals its TuningMode value: refreshFromProcessor selects (int) mode, and
    // listValueChanged casts the entry back to a mode.
    static const juce::StringArray names { "Equal", "Scala file", "Adaptive pure" };
    return names;
}

TuningSection::TuningSection()
{
    addAndMakeVisible (modeList.getField());
    for (auto* slider : { &a4Slider, &glideSlider })
    {
        slider->setHorizontal (true);
        addAndMakeVisible (*slider);
    }
    for (auto* label : { &a4Value, &glideValue, &scaleName, &mappingName, &message })
        addAndMakeVisible (*label);
    for (auto* button : { &loadScaleButton, &loadMappingButton, &clearMappingButton })
    {
        button->setDelegate (this);
        addAndMakeVisible (*button);
    }
}

TuningSection::~TuningSection() = default;

void TuningSection::setUp (BramorAudioProcessor& p, juce::Component* ownerComponent)
{
    processor = &p;
    owner = ownerComponent;
    // The recent-folder store is rebuilt on every setUp from the processor's settings, and
    // chooseFile does nothing until it exists.
    recentFolder.emplace (&p.getSettings(), recentFolderKey);
    // Dialogs installed earlier through setFileDialogs are kept; only a missing one is replaced by
    // the native chooser.
    if (dialogs == nullptr)
        dialogs = std::make_unique<NativeTuningFileDialogs>();

    modeList.setOwner (owner);
    modeList.setDelegate (this);
    modeList.setup (ListId::tuningMode, modeEntryNames(), 0, false);

    const auto handle = loadEditorImage ("fader_handle_horizontal");
    // These indices are private to this section, not processor parameters; because the section is
    // the faders' callback, valueChanged and getParameterValue tell the two faders apart by index.
    a4Slider.setParameterIndex (a4Fader);
    glideSlider.setParameterIndex (glideFader);
    for (auto* slider : { &a4Slider, &glideSlider })
    {
        slider->setHandleImage (handle);
        slider->setCallback (this);
    }

    styleLabel (a4Value, valueColour, 11.0f, juce::Justification::centredRight, 0);
    styleLabel (glideValue, valueColour, 11.0f, juce::Justification::centredRight, 0);
    styleLabel (scaleName, fileNameColour, 13.0f, juce::Justification::centredLeft, 5);
    styleLabel (mappingName, fileNameColour, 13.0f, juce::Justification::centredLeft, 5);
    styleLabel (message, valueColour, 11.0f, juce::Justification::topLeft, 0);

    loadScaleButton.setImage (loadEditorImage ("btn_tuning_load"), 48, 24);
    loadMappingButton.setImage (loadEditorImage ("btn_tuning_load"), 48, 24);
    clearMappingButton.setImage (loadEditorImage ("btn_tuning_clear"), 48, 24);

    refreshFromProcessor();
}

void TuningSection::setFileDialogs (std::unique_ptr<TuningFileDialogs> newDialogs)
{
    // Replaces the chooser, for example with one that answers at once; a null pointer makes
    // chooseFile do nothing.
    dialogs = std::move (newDialogs);
}

const TuningSettings& TuningSection::current() const
{
    // Before setUp there is no processor, so reads go to one default-constructed TuningSettings
    // shared by every section.
    static const TuningSettings none;
    return processor != nullptr ? processor->getTuning() : none;
}

//==============================================================================
void TuningSection::refreshFromProcessor()
{
    const auto& tuning = current();
    modeList.setSelectedIndex ((int) tuning.mode);
    a4Slider.setValue (faderOfA4 (tuning.a4));
    glideSlider.setValue (faderOfGlide (tuning.glideSeconds));
    showValues();

    // The scale label depends on the scale text, not on the name, so a name without text still
    // reads "No scale loaded".
    const bool hasMapping = ! tuning.mappingText.empty();
    scaleName.setText (tuning.scaleText.empty() ? juce::String ("No scale loaded") : juce::String (tuning.scaleName),
                       juce::dontSendNotification);
    mappingName.setText (hasMapping ? juce::String (tuning.mappingName) : juce::String ("Standard mapping"),
                         juce::dontSendNotification);
    clearMappingButton.setButtonEnabled (hasMapping);
    // This replaces any error shown, which is why apply shows its error only after this refresh.
    showDescription();
}

void TuningSection::syncFromProcessor()
{
    a4Slider.syncFromParameter (false);
    glideSlider.syncFromParameter (false);
    showValues();
}

void TuningSection::showValues()
{
    const auto& tuning = current();
    a4Value.setText (a4Text (tuning.a4), juce::dontSendNotification);
    glideValue.setText (glideText (tuning.glideSeconds), juce::dontSendNotification);
}

void TuningSection::showError (const juce::String& text)
{
    showingError = true;
    message.setColour (juce::Label::textColourId, errorColour);
    message.setText (text, juce::dontSendNotification);
}

void TuningSection::showDescription()
{
    showingError = false;
    juce::String text;
    // Only Scala mode shows a description, and only when readScalaScale returns an empty problem;
    // in any other case the message line is cleared.
    if (const auto& tuning = current(); tuning.mode == TuningMode::scala)
    {
        ScalaScale scale;
        if (readScalaScale (tuning.scaleText, scale).empty())
            text = juce::String (scale.description).trim();
    }
    message.setColour (juce::Label::textColourId, valueColour);
    message.setText (text, juce::dontSendNotification);
}

bool TuningSection::apply (const TuningSettings& next, const juce::String& source)
{
    if (processor == nullptr)
        return false;
    // setTuning returns a problem text, which is empty when the settings were accepted.
    const auto problem = processor->setTuning (next);
    refreshFromProcessor(); // shows what the processor kept
    // A given source prefixes the error, as in "a.scl": followed by the problem; on success the
    // host is told of the change.
    if (problem.isNotEmpty())
        showError (source.isEmpty() ? problem : "\"" + source + "\": " + problem);
    else
        processor->settingChangedByUser();
    return problem.isEmpty();
}

//==============================================================================
void TuningSection::listValueChanged (int listId, int entry)
{
    // Other lists and out-of-range entries are ignored, so the cast below always gives one of the
    // three modes.
    if (listId != ListId::tuningMode || ! juce::isPositiveAndBelow (entry, modeEntryNames().size()))
        return;

    auto next = current();
    next.mode = (TuningMode) entry;
    if (next.mode == TuningMode::scala && next.scaleText.empty())
    {
        // Nothing to tune to yet: stay where we are and ask for a scale, which switches to Scala
        // tuning once it reads.
        modeList.close();
        // Puts the list back on the processor's mode, and the error is shown afterwards because
        // this refresh clears the message.
        refreshFromProcessor();
        showError ("Scala tuning needs a scale file: choose one.");
        chooseFile (TuningFileDialogs::Kind::scale);
        return;
    }
    apply (next);
}

juce::Rectangle<float> TuningSection::getListBounds (int)
{
    // The panel hangs below the field, its rows lined up with the field's text.
    const auto field = owner != nullptr ? owner->getLocalArea (this, modeList.getField().getBounds())
                                        : modeList.getField().getBounds();
    // The panel starts 10 px left of the field and 6 px above its bottom edge, and it is 130 ×
    // 104.
    return { (float) field.getX() - 10.0f, (float) field.getBottom() - 6.0f, 130.0f, 104.0f };
}

void TuningSection::buttonClicked (MVButton* button)
{
    if (button == &loadScaleButton)
        chooseFile (TuningFileDialogs::Kind::scale);
    else if (button == &loadMappingButton)
        chooseFile (TuningFileDialogs::Kind::mapping);
    else if (button == &clearMappingButton)
        clearMapping();
}

void TuningSection::chooseFile (TuningFileDialogs::Kind kind)
{
    // No dialogue opens before setUp or after the dialogs were set to null.
    if (dialogs == nullptr || ! recentFolder.has_value())
        return;
    dialogs->chooseFile (kind, recentFolder->getStartFolder(),
                         [weakThis = juce::WeakReference<TuningSection> (this), kind] (const juce::File& file) {
                             if (weakThis == nullptr)
                                 return;
                             if (kind == TuningFileDialogs::Kind::scale)
                                 weakThis->loadScale (file);
                             else
                                 weakThis->loadMapping (file);
                         });
}

std::optional<std::string> TuningSection::readFile (const juce::File& file, juce::String& problem) const
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
    {
        problem = "could not open the file";
        return std::nullopt;
    }
    // One byte more than the readers accept is enough for them to say the file is too large.
    std::string text ((size_t) juce::jmin<juce::int64> (in.getTotalLength(), (juce::int64) TuningSettings::maxTextBytes + 1), '\0');
    // A short read counts as a failure rather than passing on a text that is partly filled with
    // zero bytes.
    if (in.read (text.data(), (int) text.size()) != (int) text.size())
    {
        problem = "could not read the file";
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> TuningSection::readChosenFile (const juce::File& file)
{
    // juce::File() is the answer for a cancelled dialogue, so cancelling changes nothing and shows
    // no error.
    if (file == juce::File() || processor == nullptr)
        return std::nullopt;
    // The folder is remembered even when reading then fails, so the next dialogue starts there.
    if (recentFolder.has_value())
        recentFolder->remember (file);

    juce::String problem;
    auto text = readFile (file, problem);
    if (! text.has_value())
        showError ("\"" + file.getFileName() + "\": " + problem);
    return text;
}

void TuningSection::loadScale (const juce::File& file)
{
    const auto text = readChosenFile (file);
    if (! text.has_value())
        return;

    // The reader's own words, also for an empty file (which the processor takes for no scale).
    if (const auto problem = TuningSettings::checkScale (*text); ! problem.empty())
        return showError ("\"" + file.getFileName() + "\": " + juce::String (problem));

    auto next = current();
    next.mode = TuningMode::scala; // a scale is loaded to be played
    next.scaleName = file.getFileName().toStdString();
    next.scaleText = *text;
    apply (next, file.getFileName());
}

void TuningSection::loadMapping (const juce::File& file)
{
    const auto text = readChosenFile (file);
    if (! text.has_value())
        return;

    auto next = current();
    next.mappingName = file.getFileName().toStdString();
    next.mappingText = *text;

    // Outside Scala mode the processor does not read the files; check the mapping (with the
    // scale, when there is one) now rather than when Scala mode is chosen.
    if (next.mode != TuningMode::scala)
    {
        auto probe = next;
        probe.mode = TuningMode::scala;
        TuningTable table;
        // Without a scale only the mapping itself is checked; with a scale, building a table in
        // Scala mode checks the two together, and the table is thrown away.
        const auto check = next.scaleText.empty() ? TuningSettings::checkMapping (next.mappingText)
                                                  : probe.buildTable (table);
        if (! check.empty())
            return showError ("\"" + file.getFileName() + "\": " + juce::String (check));
    }
    // In Scala mode the processor checks the mapping itself, inside apply.
    apply (next, file.getFileName());
}

void TuningSection::clearMapping()
{
    auto next = current();
    next.mappingName.clear();
    next.mappingText.clear();
    // No source is given, so a problem shows without a file-name prefix.
    apply (next);
}

//==============================================================================
void TuningSection::valueChanged (EComponent*, int index, float value)
{
    // The index picks the setting the fader edits, and any other index is ignored.
    auto next = current();
    if (index == a4Fader)
        next.a4 = a4OfFader (value);
    else if (index == glideFader)
        next.glideSeconds = glideOfFader (value);
    else
        return;
    // Nothing is sent when rounding leaves the setting unchanged, such as a drag worth less than
    // 0.05 Hz; a rejected setting leaves the value labels as they were.
    if (next != current() && processor != nullptr && processor->setTuning (next).isEmpty())
    {
        showValues(); // the fader itself keeps the position under the mouse
        processor->settingChangedByUser();
    }
}

juce::String TuningSection::getParameterName (int index)
{
    // Any index other than a4Fader is taken to be the glide fader.
    return index == a4Fader ? "A4" : "Pure Glide";
}

float TuningSection::getDefaultValue (int index)
{
    // Default positions come from the default settings through the same conversions that the live
    // values use.
    return index == a4Fader ? faderOfA4 (TuningSettings::defaultA4) : faderOfGlide (TuningSettings::defaultGlideSeconds);
}

float TuningSection::getParameterValue (int index)
{
    // The positions are read from the processor's current settings, which is what
    // syncFromProcessor makes the faders follow.
    return index == a4Fader ? faderOfA4 (current().a4) : faderOfGlide (current().glideSeconds);
}

//==============================================================================
void TuningSection::resized()
{
    // Section coordinates are the pop-up background's minus (471, 0): see modal_setup.svg.
    modeList.getField().setBounds (146, 17, 110, 21);
    // The two faders share one row, 137 px apart, each with its value label just below it.
    a4Slider.setBounds (12, 63, 107, 42);
    glideSlider.setBounds (149, 63, 107, 42);
    a4Value.setBounds (29, 96, 80, 14);
    glideValue.setBounds (166, 96, 80, 14);
    scaleName.setBounds (15, 136, 124, 21);
    mappingName.setBounds (15, 182, 124, 21);
    loadScaleButton.setBounds (146, 134, 48, 24);
    loadMappingButton.setBounds (146, 180, 48, 24);
    clearMappingButton.setBounds (200, 180, 48, 24);
    // The message line spans both columns, from x 15 to 256.
    message.setBounds (15, 229, 241, 30);
}
} // namespace dolm
