// What one tick of the editor's 16 ms timer costs with nothing changing: parameter follow-up,
// pop-up refreshes, learned-controller polling, meter fall and the envelope comparison, without
// any drawing (the editor has no window here). At 62.5 ticks a second, 16 µs per tick is 0.1 % of
// a core.

#include "editor/BramorAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
void BM_EditorTickAtRest (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const auto user = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("dolm-bench-user");
    setenv ("DOLM_USER_DATA_BASE", user.getFullPathName().toRawUTF8(), 1);

    dolm::BramorAudioProcessor processor;
    dolm::BramorAudioProcessorEditor editor (processor);
    editor.stopTimer();
    for (int i = 0; i < 200; ++i) // the meters and the read-out come to rest
        editor.timerCallback();

    for (auto _ : state)
        editor.timerCallback();
}
BENCHMARK (BM_EditorTickAtRest)->Unit (benchmark::kMicrosecond);
} // namespace
