// Writes the seed corpora: valid inputs made by the product's own writers (state blobs and preset
// files) and a small synthesised ".wlt" file, each with the leading byte its fuzz target expects.
//
//   dolm-fuzz-seeds <corpus folder>   ->  <folder>/state_blob, preset_file, wavelet_file, scala_file

#include "support/FuzzSupport.h"

#include "presets/PresetFormat.h"
#include "tuning/ScalaTestFiles.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace dolm;

namespace
{
void writeSeed (const juce::File& folder, const juce::String& name, uint8_t lead, const juce::MemoryBlock& body)
{
    juce::MemoryBlock seed (&lead, 1);
    seed.append (body.getData(), body.getSize());
    folder.createDirectory();
    if (! folder.getChildFile (name).replaceWithData (seed.getData(), seed.getSize()))
        std::fprintf (stderr, "cannot write %s\n", name.toRawUTF8());
}

juce::MemoryBlock writeWithSettings (bool fromPresetManager, float vowel, int legato, int reverb, int room)
{
    fuzz::CheckingStateTarget target (fuzz::scratchLibrary(), fromPresetManager);
    for (int i = 0; i < (int) StateBlob::numParameterWords; ++i)
        target.setParameterValueNotifyingHost (i, std::fmod (vowel + 0.37f * (float) i, 1.0f));
    if (legato == 0)
        target.setLegatoMode (false);
    target.applyReverbType (reverb);
    target.applyLfoShapes ({ 2, 0, 1, 3 });
    target.setRoomType (room);
    if (! fromPresetManager)
        target.setCtrlSource (2, -1);
    juce::MemoryBlock blob;
    writeState (blob, fromPresetManager, target);
    return blob;
}

/** A file of `count` wavelets of a vowel-like cycle, the way the singer material is laid out. */
juce::MemoryBlock waveletFile (int count, int samplesPerWavelet)
{
    juce::MemoryOutputStream out;
    for (int w = 0; w < count; ++w)
    {
        const float frequency = 220.0f + (float) w;
        out.writeInt (0);
        out.writeFloat ((float) samplesPerWavelet - 0.5f); // period length
        out.writeFloat (frequency);                        // wavelet frequency
        out.writeFloat (frequency);                        // reference frequency
        out.writeInt64 (0);
        out.writeInt (samplesPerWavelet);
        out.writeInt (0);
        for (int i = 0; i < samplesPerWavelet; ++i)
        {
            const double phase = juce::MathConstants<double>::twoPi * i / samplesPerWavelet;
            out.writeShort ((short) (12000.0 * (std::sin (phase) + 0.3 * std::sin (3.0 * phase + w * 0.2))));
        }
    }
    return out.getMemoryBlock();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: dolm-fuzz-seeds <corpus folder>\n");
        return 2;
    }
    const juce::File corpus (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    // State blobs: both forms, with and without a current preset, short and factory-sized.
    const auto states = corpus.getChildFile ("state_blob");
    fuzz::scratchLibrary().invalidateCurrentPreset();
    const auto host = writeWithSettings (false, 0.1f, 1, 3, 4);
    writeSeed (states, "host", 0, host);
    writeSeed (states, "preset_form", 1, writeWithSettings (true, 0.6f, 0, 5, 2));
    writeSeed (states, "parameters_only", 0, juce::MemoryBlock (host.getData(), 4 * StateBlob::numParameterWords));
    fuzz::scratchLibrary().selectPresetByName ("General", "Mixed Voices");
    auto withPreset = writeWithSettings (false, 0.3f, 0, 1, 0);
    writeSeed (states, "host_with_preset", 0, withPreset);
    withPreset.append ("\1\0\0\0", 4);
    writeSeed (states, "factory_sized", 1, withPreset);

    // A host state with a Scala tuning.
    {
        fuzz::CheckingStateTarget target (fuzz::scratchLibrary(), false);
        TuningSettings tuning;
        tuning.mode = TuningMode::scala;
        tuning.a4 = 432.0;
        tuning.scaleName = "ptolemy_major.scl";
        tuning.scaleText = test::scala::justMajor;
        tuning.mappingText = test::scala::whiteKeysFromC;
        target.applyTuning (tuning);
        juce::MemoryBlock tuned;
        writeState (tuned, false, target);
        writeSeed (states, "host_tuned", 0, tuned);
    }

    // Scala files: real scales (even lead byte) and keyboard mappings (odd).
    const auto scala = corpus.getChildFile ("scala_file");
    auto text = [] (const char* t) { return juce::MemoryBlock (t, std::strlen (t)); };
    writeSeed (scala, "meantone", 0, text (test::scala::meantone));
    writeSeed (scala, "just_major", 0, text (test::scala::justMajor));
    writeSeed (scala, "edo19", 2, text (test::scala::edo19));
    writeSeed (scala, "bohlen_pierce", 4, text (test::scala::bohlenPierce));
    writeSeed (scala, "white_keys", 1, text (test::scala::whiteKeysFromC));
    writeSeed (scala, "a432", 3, text (test::scala::a432));

    // Preset files: wrapped (as saved and exported) and raw (as the built-in state).
    const auto presets = corpus.getChildFile ("preset_file");
    const auto payload = writeWithSettings (true, 0.8f, 1, 2, 1);
    auto seed = wrapPresetData (payload.getData(), payload.getSize());
    presets.createDirectory();
    presets.getChildFile ("wrapped").replaceWithData (seed.getData(), seed.getSize());
    presets.getChildFile ("raw").replaceWithData (withPreset.getData(), withPreset.getSize());

    // Singer material: the smallest loadable file and one with longer wavelets.
    const auto wavelets = corpus.getChildFile ("wavelet_file");
    writeSeed (wavelets, "nine_wavelets", 0, waveletFile (9, 24));
    writeSeed (wavelets, "twelve_wavelets", 7, waveletFile (12, 100));
    return 0;
}
