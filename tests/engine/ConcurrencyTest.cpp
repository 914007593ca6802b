#include "engine/OrvanteAudioProcessor.h"
#include "engine/ParameterDefinition.h"
#include "helpers/Parameters.h"
#include "helpers/StateBlobs.h"
#include "helpers/TestSignals.h"
#include "helpers/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// The host's audio thread processes while its other threads move the parameters and the target and save and
// restore the state, as a DAW does while a project plays. Under ThreadSanitizer this is the race detector's
// workload; in every build the audio stays finite and the target ends where the last writer put it.
TEST (Concurrency, AudioThreadProcessesWhileTheOtherThreadsChangeEverything)
{
    constexpr int blockSize = 256;
    OrvanteAudioProcessor p;
    p.prepareToPlay (48000.0, blockSize);

    const auto signal = testsignals::vocalLike (48000.0, 2.0);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> allFinite { true };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;

            for (auto start = 0; running.load();
                 start = (start + blockSize) % (signal.getNumSamples() - blockSize))
            {
                for (auto channel = 0; channel < 2; ++channel)
                    block.copyFrom (channel, 0, signal, channel, start, blockSize);

                p.processBlock (block, midi);

                for (auto channel = 0; channel < 2; ++channel)
                    for (auto k = 0; k < blockSize; ++k)
                        if (!std::isfinite (block.getSample (channel, k)))
                            allFinite = false;

                blocks.fetch_add (1);
            }
        });

    juce::MemoryBlock state;

    // At least 200 changes, and at least 100 blocks processed while they are being made.
    for (auto step = 0; step < 200 || (blocks.load() < 100 && step < 200000); ++step)
    {
        const auto fraction = static_cast<float> (step % 20) / 19.0f;
        setParameter (p.apvts, orvante::parameters::push.id, -6.0f + 18.0f * fraction);
        setParameter (p.apvts, orvante::parameters::zoneWidth.id, 2.0f + 28.0f * fraction);
        p.setReferenceDb (-60.0f + 54.0f * fraction);

        // What the window reads while it is open.
        [[maybe_unused]] const auto published = p.inputLevelSlowDb.load() + p.outputLevelSlowDb.load() +
                                                p.targetDb.load() + static_cast<float> (p.zoneState.load());

        p.getStateInformation (state);

        if (step % 3 == 0)
            p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    // A last target, saved while the audio thread still runs: the save must carry it.
    p.setReferenceDb (-12.5f);
    p.getStateInformation (state);

    const auto blocksWhileChanging = blocks.load();
    EXPECT_TRUE (waiting::until ([&] { return blocks.load() > blocksWhileChanging + 2; }));
    running = false;
    audio.join();

    EXPECT_TRUE (allFinite.load());
    EXPECT_GT (blocksWhileChanging, 0);

    EXPECT_EQ (p.targetDb.load(), -12.5f);
    EXPECT_EQ (p.referenceDb.load(), -12.5f);
    EXPECT_TRUE (stateblobs::text (state).contains ("referenceDb=\"-12.5\""));
}
