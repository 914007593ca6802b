/*
 * Copies the processor's filter, envelope, smoother and meter values into a plain struct, so that
 * a test can take one snapshot before an action and another after it and compare them with ==. The
 * values are read one after another with no lock, so a snapshot describes a single moment only
 * while no other thread is processing. The ramp helpers work on copies of the smoothers, whereas
 * forceLayout changes the processor itself.
 */
#pragma once

#include "engine/OrvanteAudioProcessor.h"

#include <cstring>

// Reads and drives the engine's private signal state, for tests only.
struct ProcessorTestAccess
{
    struct Snapshot
    {
        float rideGain, rideAttackCoeff, inputLevelState, levelCoeffFast, inputSlowState, outputSlowState,
            levelCoeffSlow, fastEnvelope, fastAttackCoeff, fastReleaseCoeff, slowEnvelope, slowAttackCoeff,
            slowReleaseCoeff, transientCurrent, transientTarget, pushCurrent, pushTarget, limiterEnvelope,
            limiterAttackCoeff, limiterReleaseCoeff;
        double currentSampleRate;
        float inputLevelDb, inputLevelSlowDb, outputLevelSlowDb, referenceDb, targetDb;
        int zoneState;
        bool signalPresent;

        // Compares bytes, not values: 0.0f and -0.0f count as different, and a NaN equals a NaN
        // with the same bits. Padding is compared too, so both sides should come from snapshot(),
        // which zeroes it. A pointer or a string added to the struct would be compared by address.
        bool operator== (const Snapshot& other) const
        {
            return std::memcmp (this, &other, sizeof (*this)) == 0;
        }
    };

    static Snapshot snapshot (OrvanteAudioProcessor& p)
    {
        Snapshot s;
        // Must come before the assignments: it clears the padding bytes that no field covers, such
        // as those after the bool, which operator== also reads.
        std::memset (&s, 0, sizeof (s));
        s.rideGain = p.rideGain;
        s.rideAttackCoeff = p.rideAttackCoeff;
        s.inputLevelState = p.inputLevelState;
        s.levelCoeffFast = p.levelCoeffFast;
        s.inputSlowState = p.inputSlowState;
        s.outputSlowState = p.outputSlowState;
        s.levelCoeffSlow = p.levelCoeffSlow;
        s.fastEnvelope = p.fastEnvelope;
        s.fastAttackCoeff = p.fastAttackCoeff;
        s.fastReleaseCoeff = p.fastReleaseCoeff;
        s.slowEnvelope = p.slowEnvelope;
        s.slowAttackCoeff = p.slowAttackCoeff;
        s.slowReleaseCoeff = p.slowReleaseCoeff;
        s.transientCurrent = p.transientSmoother.getCurrentValue();
        s.transientTarget = p.transientSmoother.getTargetValue();
        s.pushCurrent = p.pushSmoother.getCurrentValue();
        s.pushTarget = p.pushSmoother.getTargetValue();
        s.limiterEnvelope = p.limiterEnvelope;
        s.limiterAttackCoeff = p.limiterAttackCoeff;
        s.limiterReleaseCoeff = p.limiterReleaseCoeff;
        s.currentSampleRate = p.currentSampleRate;
        s.inputLevelDb = p.inputLevelDb.load();
        s.inputLevelSlowDb = p.inputLevelSlowDb.load();
        s.outputLevelSlowDb = p.outputLevelSlowDb.load();
        s.referenceDb = p.referenceDb.load();
        s.targetDb = p.targetDb.load();
        s.zoneState = p.zoneState.load();
        s.signalPresent = p.signalPresent.load();
        return s;
    }

    // Number of steps a ramp takes from its current value to a new target.
    template <typename Smoother>
    static int rampSteps (Smoother smoother)
    {
        // The smoother is passed by value, so the processor's own ramp does not move. Any target
        // other than the current value starts a full ramp; a smoother set to 480 steps returns
        // 480.
        smoother.setTargetValue (smoother.getCurrentValue() + 1.0f);
        auto steps = 0;

        while (smoother.isSmoothing())
        {
            smoother.getNextValue();
            ++steps;
        }

        return steps;
    }

    static int transientRampSteps (OrvanteAudioProcessor& p) { return rampSteps (p.transientSmoother); }
    static int pushRampSteps (OrvanteAudioProcessor& p) { return rampSteps (p.pushSmoother); }

    // Forces a bus arrangement the way a host could, past the layout check.
    static bool forceLayout (OrvanteAudioProcessor& p, const juce::AudioProcessor::BusesLayout& layout)
    {
        return p.applyBusLayouts (layout);
    }
};
