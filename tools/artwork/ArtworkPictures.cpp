/*
 * Ties each embedded picture's name and pixel size to the function that draws it, in one table
 * that is built on the first call and then shared by reference.
 */
#include "ArtworkPictures.h"

#include "ArtworkGeometry.h"

namespace orvante::artwork
{
const std::array<Picture, 4>& pictures()
{
    static const std::array<Picture, 4> all { {
        { "ORVANTE_v2_BG.png", backgroundWidth, backgroundHeight, drawBackground },
        { "push_slider_handle.png", pushKnobWidth, pushKnobHeight, drawPushKnob },
        { "main_bracket.png", bracketHandleWidth, bracketHandleHeight, drawBracketHandle },
        { "ORVANTE_glow_mask.png", glowMaskWidth, glowMaskHeight, drawGlowMask },
    } };
    return all;
}
} // namespace orvante::artwork
