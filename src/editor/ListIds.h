#pragma once

namespace dolm
{
/** The editor's drop-down lists, by the id each reports to its delegate (MVList). The values are
    the ones the lists have always had. */
namespace ListId
{
    enum : int
    {
        voiceType = 1,
        spatialType = 2,
        reverbType = 3,
        roomType = 4,
        ctrl1Source = 5, // the settings pop-up's two lists
        ctrl2Source = 6,
        gainLfoShape = 7, // one LFO shape list per envelope tab, in tab order
        pitchLfoShape = 8,
        dynamicsLfoShape = 9,
        vowelLfoShape = 10,
        tuningMode = 11 // the settings pop-up's tuning section
    };
} // namespace ListId
} // namespace dolm
