#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

// What a VST3 bundle's factory says of itself and its classes, read straight from its library.
class FactoryReport final
{
public:
    static juce::Result print (const juce::File& bundle, std::ostream& out);

private:
    FactoryReport() = delete;
};
