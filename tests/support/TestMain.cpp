// Test main: starts the framework the way a host does (no display needed) and keeps every test
// away from the real user folders by pointing the data folders at a temporary tree.

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    dolm::test::TemporaryDataFolders::installProcessDefaults();
    return RUN_ALL_TESTS();
}
