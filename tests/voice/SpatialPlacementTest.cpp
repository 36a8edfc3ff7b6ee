/*
 * Tests placeLayer, which turns a LayerPlacement (type, width, layer index and count, frequency
 * and two random draws) into left and right gains. It also tests how the type parameter is
 * rounded. The cases cover each type at width 0 and at full width, unknown types, and the side
 * toggle, which only random pan flips.
 */
#include "voice/SpatialPlacement.h"

#include <gtest/gtest.h>

namespace dolm
{
namespace
{
    // MIDI note number to equal-tempered frequency with note 69 at 440 Hz, so note 57 gives 220 Hz
    // and note 21 gives 27.5 Hz.
    double noteFrequency (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

    PanGains place (SpatialType type, float width, int layers, int layer, double hz,
                    float draw0 = 0.8f, float draw1 = -0.6f)
    {
        // Each call gets a fresh toggle, so every table case behaves like the first placement of a
        // new voice.
        bool toggle = false;
        LayerPlacement p;
        p.spatialType = (int) type;
        p.width = width;
        p.layerCount = layers;
        p.layer = layer;
        p.frequencyHz = hz;
        p.draw0 = draw0;
        p.draw1 = draw1;
        return placeLayer (p, toggle);
    }
} // namespace

TEST (SpatialPlacement, GainsByTypeWidthAndLayer)
{
    struct Case { SpatialType type; float width; int layers, layer; double hz; float left, right; };
    // At full width the panorama cases put A3 at the centre, A4 fully right, 20 Hz fully left and
    // 5000 Hz fully right. Dubbing pan at width 0.6 keeps the layer's own side at 1 and lowers the
    // other side to 1 - 0.6 = 0.4, mirrored for layer 1.
    const Case cases[] = {
        // Width 0 centres every type.
        { SpatialType::randomPan, 0.0f, 1, 0, 440.0, 1.0f, 1.0f },
        { SpatialType::panorama, 0.0f, 1, 0, 27.5, 1.0f, 1.0f },
        { SpatialType::dubbingPan, 0.0f, 2, 0, 440.0, 1.0f, 1.0f },
        { SpatialType::dubbingPan, 0.0f, 2, 1, 440.0, 1.0f, 1.0f },
        // "Panorama" at full width: A3, A4, A0, and the ends of its range.
        { SpatialType::panorama, 1.0f, 1, 0, noteFrequency (57), 0.5f, 0.5f },
        { SpatialType::panorama, 1.0f, 1, 0, noteFrequency (69), 0.0f, 1.0f },
        { SpatialType::panorama, 1.0f, 1, 0, noteFrequency (21), 0.98125f, 0.01875f },
        { SpatialType::panorama, 1.0f, 1, 0, 20.0, 1.0f, 0.0f },
        { SpatialType::panorama, 1.0f, 1, 0, 5000.0, 0.0f, 1.0f },
        // "Dubbing pan": two layers lean apart, one layer stays centred.
        { SpatialType::dubbingPan, 0.6f, 2, 0, 440.0, 1.0f, 0.4f },
        { SpatialType::dubbingPan, 0.6f, 2, 1, 440.0, 0.4f, 1.0f },
        { SpatialType::dubbingPan, 1.0f, 1, 0, 440.0, 1.0f, 1.0f },
        { SpatialType::dubbingPan, 1.0f, 2, 0, 440.0, 1.0f, 0.0f },
        // Unknown types leave both gains at 1.
        { (SpatialType) 3, 1.0f, 2, 0, 100.0, 1.0f, 1.0f },
        { (SpatialType) -1, 1.0f, 2, 0, 100.0, 1.0f, 1.0f },
    };
    // Every case uses the default draws 0.8 and -0.6, and the streamed fields name the case that
    // failed.
    for (const auto& c : cases)
    {
        const PanGains g = place (c.type, c.width, c.layers, c.layer, c.hz);
        EXPECT_NEAR (g.left, c.left, 1e-5f) << (int) c.type << " w " << c.width << " layer " << c.layer << " " << c.hz;
        EXPECT_NEAR (g.right, c.right, 1e-5f) << (int) c.type << " w " << c.width << " layer " << c.layer << " " << c.hz;
    }
}

TEST (SpatialPlacement, RandomPanAlternatesTheAttenuatedSideRightFirst)
{
    bool toggle = false; // a fresh voice
    LayerPlacement p;
    p.spatialType = (int) SpatialType::randomPan;
    p.width = 0.5f;
    p.draw0 = -0.8f;
    p.draw1 = 0.6f;

    // The first call lowers the right side by draw1 times width, 1 - 0.6 * 0.5 = 0.7, and flips
    // the toggle to true.
    const PanGains first = placeLayer (p, toggle);
    EXPECT_FLOAT_EQ (first.left, 1.0f);
    EXPECT_FLOAT_EQ (first.right, 1.0f - 0.6f * 0.5f);

    // The second call lowers the left side by 0.8 (from draw0 = -0.8) times width, giving 1 - 0.4
    // = 0.6, and the toggle goes back to false.
    const PanGains second = placeLayer (p, toggle);
    EXPECT_FLOAT_EQ (second.left, 1.0f - 0.8f * 0.5f);
    EXPECT_FLOAT_EQ (second.right, 1.0f);

    // After three flips starting from false, the toggle ends true.
    EXPECT_FLOAT_EQ (placeLayer (p, toggle).left, 1.0f); // and back to the right side
    EXPECT_TRUE (toggle);

    // Other types leave the toggle alone.
    p.spatialType = (int) SpatialType::panorama;
    // Panorama must not flip the toggle, so the next random-pan layer still starts on the left.
    placeLayer (p, toggle);
    EXPECT_TRUE (toggle);
}

TEST (SpatialPlacement, TypeIsTheRoundedParameterValue)
{
    // The plain value rounds to the nearest type, and a half rounds up: 0.4 gives 0, 0.6 gives 1,
    // 1.5 gives 2.
    EXPECT_EQ (spatialTypeFromPlainValue (0.4f), 0);
    EXPECT_EQ (spatialTypeFromPlainValue (0.6f), 1);
    EXPECT_EQ (spatialTypeFromPlainValue (1.5f), 2);
    EXPECT_EQ (spatialTypeFromPlainValue (2.0f), 2);
}
} // namespace dolm
