// orvante-artwork: draws the window's pictures into a folder (normally resources/), or a preview of the
// window composed from them.
//   orvante-artwork OUTPUT_FOLDER
//   orvante-artwork --preview OUT.png [--glow] [--outline]
#include "ArtworkPictures.h"
#include "ArtworkPreview.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    // Written beside the target and renamed, so that a failed run never leaves half a picture.
    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile());
        juce::PNGImageFormat png;
        if (!out.openedOk() || !png.writeImageToStream (image, out))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

int fail (const juce::String& message)
{
    std::cerr << "orvante-artwork: " << message << std::endl;
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    // Owns the framework's shared objects (the typeface cache among them), so they are released at exit.
    juce::ScopedJuceInitialiser_GUI framework;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    if (args.size() >= 2 && args[0] == "--preview")
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
        const auto preview =
            orvante::artwork::drawPreview (args.contains ("--glow"), args.contains ("--outline"));
        return writePng (preview, file) ? 0 : fail ("cannot write " + file.getFullPathName());
    }

    if (args.size() != 1 || args[0].startsWith ("-"))
        return fail ("usage: orvante-artwork OUTPUT_FOLDER | --preview OUT.png [--glow] [--outline]");

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    if (!folder.isDirectory())
        return fail ("no such folder: " + folder.getFullPathName());

    for (const auto& picture : orvante::artwork::pictures())
    {
        const auto image = picture.draw();
        if (image.getWidth() != picture.width || image.getHeight() != picture.height)
            return fail (juce::String ("wrong size drawn for ") + picture.fileName);
        const auto file = folder.getChildFile (picture.fileName);
        if (!writePng (image, file))
            return fail ("cannot write " + file.getFullPathName());
        std::cout << file.getFullPathName() << std::endl;
    }
    return 0;
}
