#pragma once

#include "LookAheadRing.h"
#include "ParameterDefinition.h"
#include "ZoneState.h"
#include "announcements/Announcement.h"
#include "announcements/AnnouncementClient.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <vector>

class OrvanteAudioProcessor final : public juce::AudioProcessor
{
public:
    OrvanteAudioProcessor();
    ~OrvanteAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    // The dry signal through the same look-ahead, so that a bypassed track keeps the latency the host
    // compensates; switching either way crossfades.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // The one way in which the target level is set from outside the engine.
    void setReferenceDb (float newReferenceDb);

    // Announcement client, message thread only: both block while their request runs.
    void fetchAnnouncements();
    void trackAnnouncement (const juce::String& announcementId, const juce::String& action);

    juce::AudioProcessorValueTreeState apvts;

    std::atomic<float> inputLevelDb { -60.0f };
    std::atomic<float> inputLevelSlowDb { -60.0f };
    std::atomic<float> outputLevelSlowDb { -60.0f };
    std::atomic<float> referenceDb { orvante::parameters::defaultTargetDb };
    std::atomic<float> targetDb { orvante::parameters::defaultTargetDb };
    std::atomic<int> zoneState { static_cast<int> (ZoneState::inside) };
    std::atomic<bool> signalPresent { false };

    std::atomic<float>* pushParameter = nullptr;
    std::atomic<float>* zoneWidthParameter = nullptr;

    std::vector<Announcement> announcements;
    std::int64_t lastAnnouncementFetchMs = 0;

    float transientThresholdDb = 6.0f;
    float upwardCompThresholdDb = -36.0f;

private:
    friend struct ProcessorTestAccess;
    friend struct AnnouncementClientTestAccess;

    struct ChainSums
    {
        float left = 0.0f;
        float right = 0.0f;
    };

    // What a block's per-sample pass does with the audio.
    enum class Pass
    {
        process,   // the chain alone
        crossfade, // the chain and the dry signal, mixed by the bypass fade
    };

    void processOrBypass (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;
    void updateLevelCoefficients (int numSamples) noexcept;
    void updateRideCoefficient (float zoneWidthDb, int numSamples) noexcept;
    float measureInputLevel (float* left, float* right, int numSamples) noexcept;
    float updateInputFollowers (float level) noexcept;
    template <bool oneChannel, Pass pass>
    ChainSums processChain (float* left, float* right, int numSamples, float newRideGain) noexcept;
    template <bool oneChannel>
    void passDry (float* left, float* right, int numSamples) noexcept;
    void updateOutputFollower (float levelOut) noexcept;
    void addMissingParameterChildren (juce::ValueTree& tree) const;
    void dropNonFiniteParameterValues (juce::ValueTree& tree) const;

    // fetchAnnouncements with the clock and the request given, so the 24-hour rule can be driven without
    // waiting and without a server.
    void fetchAnnouncements (std::int64_t nowMs, const orvante::AnnouncementListRequest& request);

    float rideGain = 1.0f;
    float rideAttackCoeff = 0.0f;
    float inputLevelState = 0.0f;
    float levelCoeffFast = 0.0f;
    float inputSlowState = 0.0f;
    float outputSlowState = 0.0f;
    float levelCoeffSlow = 0.0f;
    float fastEnvelope = 0.0f;
    float fastAttackCoeff = 0.0f;
    float fastReleaseCoeff = 0.0f;
    float slowEnvelope = 0.0f;
    float slowAttackCoeff = 0.0f;
    float slowReleaseCoeff = 0.0f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> transientSmoother { 1.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> pushSmoother { 1.0f };
    orvante::LookAheadRing limiterDelay;
    float limiterEnvelope = 1.0f;
    float limiterAttackCoeff = 0.0f;
    float limiterReleaseCoeff = 0.0f;
    double currentSampleRate = 44100.0;

    // The block length that levelCoeffFast and levelCoeffSlow belong to (0: none yet), and the zone width
    // and block length that rideAttackCoeff belongs to: a repeated block costs no exponential.
    int levelCoeffBlockLength = 0;
    float rideCoeffZoneWidthDb = 0.0f;
    int rideCoeffBlockLength = 0;

    // The push in dB that pushTargetGain was worked out for.
    float pushTargetDb = 0.0f;
    float pushTargetGain = 1.0f;

    // Bypass: the dry signal's look-ahead, the fade between the processed (1) and the dry (0) signal, and
    // how many frames each line has been fed since it last lay idle (a line with fewer than its length
    // would still give out stale frames, so the fade waits for it).
    orvante::LookAheadRing bypassDelay;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> bypassFade { 1.0f };
    int limiterDelayFed = 0;
    int bypassDelayFed = 0;
    bool firstBlockSincePrepare = true;

    // A banner report still pending reaches the processor through a weak reference, which reads null once the
    // processor is gone.
    JUCE_DECLARE_WEAK_REFERENCEABLE (OrvanteAudioProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvanteAudioProcessor)
};
