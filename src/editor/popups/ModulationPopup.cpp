/*
 * Builds a pop-up of three rows, each with a name label, a horizontal fader bound to one parameter
 * and a percentage label, and shows it over a dimming plate that fills the owner component. setUp
 * must run before open, because open uses the owner, delegate and index that setUp stores to place
 * the plate and to ask the delegate for the pop-up's bounds. setUp also binds each fader to its
 * parameter through the callback. refresh copies parameter values into faders that are not being
 * dragged and rewrites the percentages, and close removes the pop-up and then the plate from the
 * owner.
 */
#include "editor/popups/ModulationPopup.h"

#include "editor/widgets/EditorFonts.h"
#include "editor/widgets/EditorImages.h"

namespace dolm
{
namespace
{
juce::String percentText (float normalised)
{
    // Maps the normalised 0..1 fader value onto -100..+100 with one decimal, and %% prints a
    // literal percent sign: 0.75 gives 0.75 * 200 - 100 = 50, shown as "50.0%", and 0.5 gives
    // "0.0%".
    return juce::String::formatted ("%.1f%%", (double) normalised * 200.0 - 100.0);
}
} // namespace

ModulationPopup::ModulationPopup()
{
    // Row 0 is velocity and rows 1 and 2 are the two controls, the same order as the three
    // parameters passed to setUp.
    const char* rowNames[] = { "Velocity", "Ctrl 1", "Ctrl 2" };
    for (size_t row = 0; row < 3; ++row)
    {
        rowLabels[row].setText (rowNames[row], juce::dontSendNotification);
        rowLabels[row].setJustificationType (juce::Justification::centredRight);
        // Shown only until the first refresh writes the fader's real percentage through
        // percentText.
        valueLabels[row].setText ("0%", juce::dontSendNotification);
        valueLabels[row].setJustificationType (juce::Justification::centredLeft);
        for (auto* label : { &rowLabels[row], &valueLabels[row] })
        {
            label->setColour (juce::Label::textColourId, juce::Colours::black);
            // Labels do not take mouse clicks, so a click on a label reaches the pop-up beneath
            // it.
            label->setInterceptsMouseClicks (false, false);
            addAndMakeVisible (*label);
        }

        faders[row].setHorizontal (true);
        faders[row].setDrawTrack (true);
        addAndMakeVisible (faders[row]);
    }
}

void ModulationPopup::setUp (MVUICallback* cb, juce::Component* ownerComponent, Delegate* d, int popupIndex,
                             const juce::String& titleImageName, int titleW, int velocityParameter,
                             int ctrl1Parameter, int ctrl2Parameter)
{
    callback = cb;
    owner = ownerComponent;
    delegate = d;
    index = popupIndex;
    titleImage = loadEditorImage (titleImageName);
    titleWidth = titleW;

    openButton.setImage (loadEditorImage ("btn_mod"), 32, 32);
    openButton.setDelegate (this);

    for (auto& label : rowLabels)
        label.setFont (EditorFonts::get (0, 14.0f));
    for (auto& label : valueLabels)
        label.setFont (EditorFonts::get (0, 14.0f));

    const int parameters[] = { velocityParameter, ctrl1Parameter, ctrl2Parameter };
    const auto handle = loadEditorImage ("fader_handle_horizontal");
    for (size_t row = 0; row < 3; ++row)
    {
        auto& fader = faders[row];
        fader.setParameterIndex (parameters[row]);
        fader.setCallback (cb);
        fader.setHandleImage (handle);
        // Without a callback there is no parameter value to read, so the fader's position is left
        // as it is.
        if (cb != nullptr)
            fader.setValue (cb->getParameterValue (parameters[row]));
    }
}

void ModulationPopup::open()
{
    if (owner == nullptr)
        return;

    // The plate covers the whole owner and is added before the pop-up, so the pop-up sits on top
    // of it and a click outside the pop-up lands on the plate, which calls plateClicked.
    plate.setBounds (owner->getLocalBounds());
    owner->addAndMakeVisible (plate);
    // Without a delegate the pop-up keeps whatever bounds it already had.
    if (delegate != nullptr)
        setBounds (delegate->getPopupBounds (index));
    owner->addAndMakeVisible (this);
    repaint();
    // Called directly so the rows are laid out even when setBounds did not change the size.
    resized();
}

void ModulationPopup::close()
{
    if (owner == nullptr)
        return;
    // Taking the pop-up off its parent is what makes isOpen return false.
    owner->removeChildComponent (this);
    owner->removeChildComponent (&plate);
}

void ModulationPopup::refresh()
{
    for (size_t row = 0; row < 3; ++row)
    {
        // The percentage is taken from the fader afterwards, so a fader being dragged shows its
        // own position.
        faders[row].syncFromParameter (false); // leaves a dragged fader alone
        valueLabels[row].setText (percentText (faders[row].getValue()), juce::dontSendNotification);
    }
}

void ModulationPopup::resized()
{
    for (int row = 0; row < 3; ++row)
    {
        // Rows are 43 px apart starting at y 48, so row 0 sits at 48, row 1 at 91 and row 2 at
        // 134.
        const int y = 48 + 43 * row;
        faders[(size_t) row].setBounds (63, y, 117, 42);
        // The negative x starts the label left of the pop-up's edge, and with right-justified text
        // it ends at x 68, just past the fader's left edge at 63.
        rowLabels[(size_t) row].setBounds (-22, y, 90, 42);
        valueLabels[(size_t) row].setBounds (180, y, 90, 42);
    }
}

void ModulationPopup::paint (juce::Graphics& g)
{
    // The shadow covers the whole bounds, and the rounded panel inset 10 px on every side is drawn
    // over its middle.
    shadow.paint (g, getLocalBounds());
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillRoundedRectangle (10.0f, 10.0f, (float) getWidth() - 20.0f, (float) getHeight() - 20.0f, 2.0f);
    // Centres the title horizontally: with a pop-up 300 wide and a titleWidth of 100, the title
    // starts at x 100.
    drawImageInto (g, titleImage, { ((float) getWidth() - (float) titleWidth) * 0.5f, 24.0f, (float) titleWidth, 14.0f });
}
} // namespace dolm
