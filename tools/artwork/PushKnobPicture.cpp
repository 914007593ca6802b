#include "ArtworkGeometry.h"
#include "ArtworkPictures.h"
#include "Canvas.h"

namespace orvante::artwork
{
juce::Image drawPushKnob()
{
    // Drawing units are the knob's on-screen pixels (49.5 x 23.5); the wheel draws it one pixel in from its
    // left edge and cuts the right end, so the cap is centred on pushKnobCentreX, not on the picture.
    Canvas canvas (pushKnobWidth, pushKnobHeight, (float) pictureScale);
    const auto halfWidth = 20.5f;
    const auto indicator = pushKnobIndicatorRow;
    const juce::Rectangle<float> cap { pushKnobCentreX - halfWidth, indicator - 9.5f, halfWidth * 2.0f,
                                       19.0f };
    juce::Path body;
    body.addRoundedRectangle (cap, 3.0f);

    canvas.dropShadow ({ body }, { 0.5f, 1.6f }, 1.1f, juce::Colour (0x90000000));
    canvas.dropShadow ({ body }, { 0.2f, 0.5f }, 0.35f, juce::Colour (0x80000000));

    const auto upper = cap.withBottom (indicator);
    const auto lower = cap.withTop (indicator);
    canvas.draw (
        [&] (juce::Graphics& g)
        {
            g.reduceClipRegion (body);
            // Two facets meeting at the indicator: the upper one faces the light, the lower one turns away.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff3ece3), 0.0f, upper.getY(),
                                                     juce::Colour (0xffcfc4b8), 0.0f, upper.getBottom(),
                                                     false));
            g.fillRect (upper);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb9ada0), 0.0f, lower.getY(),
                                                     juce::Colour (0xff948779), 0.0f, lower.getBottom(),
                                                     false));
            g.fillRect (lower);

            // Fine grip grooves on both facets.
            for (const auto y : { 3.6f, 6.2f, 15.8f, 18.4f })
            {
                const auto row = indicator - 9.5f + y;
                g.setColour (juce::Colour (0x24000000));
                g.fillRect (cap.getX(), row - 0.25f, cap.getWidth(), 0.5f);
                g.setColour (juce::Colour (0x30ffffff));
                g.fillRect (cap.getX(), row + 0.25f, cap.getWidth(), 0.4f);
            }

            // The indicator line: a dark engraved groove with a lit lower edge.
            g.setColour (juce::Colour (0xff2f2721));
            g.fillRect (cap.getX(), indicator - 0.7f, cap.getWidth(), 1.4f);
            g.setColour (juce::Colour (0x70ffffff));
            g.fillRect (cap.getX(), indicator + 0.7f, cap.getWidth(), 0.45f);

            // The cap's rounded ends turn away from the viewer.
            juce::ColourGradient ends (juce::Colour (0x38000000), cap.getX(), 0.0f, juce::Colour (0x30000000),
                                       cap.getRight(), 0.0f, false);
            ends.addColour (0.12, juce::Colour (0x00000000));
            ends.addColour (0.88, juce::Colour (0x00000000));
            g.setGradientFill (ends);
            g.fillRect (cap);
        });
    canvas.grain (body, 2.0f, 0.6f, 14.0f, 0x6b6e6f62u);
    canvas.innerShadow (body, { 0.0f, 0.6f }, 0.35f, juce::Colour (0xa0ffffff));
    canvas.innerShadow (body, { 0.0f, -0.7f }, 0.5f, juce::Colour (0x70000000));
    canvas.draw (
        [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colour (0x80000000));
            g.strokePath (body, juce::PathStrokeType (0.5f));
        });
    return canvas.getImage();
}
} // namespace orvante::artwork
