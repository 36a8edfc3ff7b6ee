// Anchor source: the JUCE module sources are added to this library by its module links.
