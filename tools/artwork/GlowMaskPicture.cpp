#include "ArtworkGeometry.h"
#include "ArtworkPictures.h"
#include "Canvas.h"

namespace orvante::artwork
{
juce::Image drawGlowMask()
{
    // The same outline as the body in the background, moved so that the body's corner is the picture's.
    Canvas canvas (glowMaskWidth, glowMaskHeight, 1.0f);
    canvas.draw (
        [] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white);
            g.fillPath (deviceBodyPath(),
                        juce::AffineTransform::translation ((float) -deviceBody.x, (float) -deviceBody.y));
        });
    // The rasteriser leaves an edge that falls on a pixel boundary a level or two short of opaque; the
    // body's straight edges are the picture's edges, and inside the body the mask is fully opaque.
    auto mask = canvas.getImage();
    juce::Image::BitmapData data (mask, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
            if (pixel->getAlpha() >= 250)
                pixel->setARGB (255, 255, 255, 255);
        }
    return mask;
}
} // namespace orvante::artwork
