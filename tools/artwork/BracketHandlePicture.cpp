#include "ArtworkGeometry.h"
#include "ArtworkPictures.h"
#include "Canvas.h"

namespace orvante::artwork
{
juce::Image drawBracketHandle()
{
    // Drawing units are the handle's on-screen pixels: the pill is 12 x 5 and its centre row lies on the
    // bracket line (the picture's top is drawn 2.5 px above the line).
    Canvas canvas (bracketHandleWidth, bracketHandleHeight, (float) pictureScale);
    const juce::Rectangle<float> pill { 0.25f, handleTopAboveLine - 2.5f + 0.25f, 11.75f, 4.75f };
    juce::Path shape;
    shape.addRoundedRectangle (pill, pill.getHeight() * 0.5f);

    canvas.dropShadow ({ shape }, { 0.0f, 0.9f }, 0.7f, juce::Colour (0x40000000));
    canvas.draw (
        [&] (juce::Graphics& g)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe0d7ce), pill.getX(), pill.getY(),
                                                     juce::Colour (0xffc2b7ad), pill.getX(), pill.getBottom(),
                                                     false));
            g.fillPath (shape);
        });
    canvas.innerShadow (shape, { 0.0f, 0.5f }, 0.3f, juce::Colour (0x66ffffff));
    canvas.innerShadow (shape, { 0.0f, -0.5f }, 0.4f, juce::Colour (0x30000000));
    return canvas.getImage();
}
} // namespace orvante::artwork
