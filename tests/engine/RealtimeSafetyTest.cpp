/*
 * Replaces the binary's allocation functions with counting ones and uses them to show that audio
 * processing takes no heap memory. A CountedScope sets the count to zero and switches counting on
 * for the current thread; the test makes its call, reads the count while the scope is open, and
 * adds it to a total. Signals and buffers are therefore made before a scope opens. The first test
 * shows that the counter works, without which a total of zero would mean nothing.
 */
#include "engine/OrvanteAudioProcessor.h"
#include "engine/ParameterDefinition.h"
#include "helpers/HostedPlugin.h"
#include "helpers/Parameters.h"
#include "helpers/TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

// Every heap allocation of this binary passes through here. While a thread has counting switched on, its
// allocations are counted; the framework's own buffers use malloc, so that family is counted too.
extern "C"
{
    // These are glibc's own entry points, declared by hand. The replacements below must call them,
    // because calling malloc or free from inside their own replacements would recurse without end.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
// Per thread, so that allocations on other threads do not disturb a count. It is set by constant
// initialisation, which matters because malloc can run before any dynamic initialiser.
thread_local bool counting = false;
std::atomic<int> allocations { 0 };

void noteAllocation() noexcept
{
    // Relaxed order is enough: the number itself is all that matters, and no other data depends on
    // it.
    if (counting)
        allocations.fetch_add (1, std::memory_order_relaxed);
}

void* allocate (std::size_t size)
{
    noteAllocation();

    // A request for 0 bytes becomes 1, since operator new must return a non-null pointer where
    // malloc may return null. Going straight to glibc also keeps one new from being counted a
    // second time in malloc.
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();

    // memalign takes the alignment first and the size second. Its memory is released with the
    // ordinary free, which is why the aligned deletes below need no path of their own.
    if (auto* p = __libc_memalign (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

// Counts for as long as it lives, on the thread that made it. Scopes must not be nested: an inner
// one would reset the outer count and switch counting off when it ends.
struct CountedScope
{
    CountedScope()
    {
        allocations = 0;
        counting = true;
    }

    ~CountedScope() { counting = false; }
};
} // namespace

extern "C"
{
    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    // Counted on every call, even when the block could shrink or grow in place.
    void* realloc (void* p, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }

    // Releases are not counted; the totals speak of allocations only.
    void free (void* p)
    {
        __libc_free (p);
    }
}

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}
// The nothrow forms report failure by returning null. They do not go through allocate, because its
// exception would end the program when it left a noexcept function.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void operator delete (void* p) noexcept
{
    __libc_free (p);
}
void operator delete[] (void* p) noexcept
{
    __libc_free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    __libc_free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    __libc_free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    __libc_free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    __libc_free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    __libc_free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    __libc_free (p);
}

TEST (RealtimeSafety, CounterSeesAllocations)
{
    int* viaNew = nullptr;
    void* viaMalloc = nullptr;
    {
        CountedScope scope;
        viaNew = new int (3);
        viaMalloc = std::malloc (64);
        juce::HeapBlock<float> block (16);
        // One for new, one for malloc and one for the HeapBlock. The two raw pointers are released
        // after the scope; the HeapBlock goes while counting is still on, which adds nothing.
        EXPECT_EQ (allocations.load(), 3);
    }
    delete viaNew;
    std::free (viaMalloc);
}

TEST (RealtimeSafety, ProcessBlockNeverAllocates)
{
    constexpr int maximumBlock = 2048;
    OrvanteAudioProcessor p;
    p.prepareToPlay (48000.0, maximumBlock);

    juce::AudioBuffer<float> storage (2, maximumBlock);
    juce::MidiBuffer midi;
    // An empty block, a single frame, odd lengths and the full 2048 promised to prepareToPlay,
    // which no entry exceeds. One round is 5013 frames, so 64 rounds cover about 6.7 seconds at 48
    // kHz.
    const int blockSizes[] = { 512, 1, 64, 0, 2048, 333, 2048, 7 };
    const float pushes[] = { 4.0f, 12.0f, -6.0f, 0.0f };
    const float widths[] = { 4.0f, 30.0f, 2.0f, 11.5f };
    const float targets[] = { -31.0f, -60.0f, -6.0f, -45.0f };
    auto position = 0;
    auto totalAllocations = 0;

    for (int round = 0; round < 64; ++round)
    {
        // Parameters and target change between blocks, as a host's automation and the target wheel do.
        setParameter (p.apvts, orvante::parameters::push.id, pushes[round % 4]);
        // Push changes every round, the target every second and the width every fourth, so the
        // combinations repeat after 16 rounds.
        setParameter (p.apvts, orvante::parameters::zoneWidth.id, widths[(round / 4) % 4]);
        p.setReferenceDb (targets[(round / 2) % 4]);

        for (const auto size : blockSizes)
        {
            for (int k = 0; k < size; ++k)
            {
                // The position runs on across blocks and rounds, so the sine does not restart at
                // block edges.
                const auto t = static_cast<float> (position++);
                // 20000 loud frames follow 20000 quiet ones, then 20000 more quiet ones complete
                // the cycle. The level moves between 0.01 and 1.5, beyond full scale, with a click
                // of 1.0 every 9000 frames on top.
                const auto loud = (position / 20000) % 3 == 1;
                const auto value =
                    (loud ? 1.5f : 0.01f) * std::sin (0.07f * t) + (position % 9000 == 0 ? 1.0f : 0.0f);
                storage.setSample (0, k, value);
                storage.setSample (1, k, -0.5f * value);
            }

            // A single NaN enters the left channel late in the run; the remaining blocks up to
            // round 63 show that what follows it does not allocate either.
            if (round == 40 && size == 333)
                storage.setSample (0, 5, std::numeric_limits<float>::quiet_NaN());

            juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, size);
            CountedScope scope;
            p.processBlock (block, midi);
            // Added up at once, because the next scope starts again from zero.
            totalAllocations += allocations.load();
        }
    }

    EXPECT_EQ (totalAllocations, 0);
}

TEST (RealtimeSafety, BypassAndItsFadesNeverAllocate)
{
    OrvanteAudioProcessor p;
    p.prepareToPlay (44100.0, 1024);
    juce::MidiBuffer midi;
    auto totalAllocations = 0;

    // Bypass switches every few blocks, also halfway through a fade, with blocks of changing length.
    const int blockSizes[] = { 1024, 64, 7, 512, 1, 333 };

    for (int round = 0; round < 400; ++round)
    {
        const auto size = blockSizes[round % 6];
        auto block = testsignals::sine (2, size, 44100.0, 220.0 + round, 0.3f);
        // Bypass alternates in groups of five rounds, and multiples of 17 add single bypassed
        // blocks: round 34 is one, between processed rounds 33 and 35.
        const auto bypassed = (round / 5) % 2 == 1 || round % 17 == 0;
        CountedScope scope;

        if (bypassed)
            p.processBlockBypassed (block, midi);
        else
            p.processBlock (block, midi);

        totalAllocations += allocations.load();
    }

    EXPECT_EQ (totalAllocations, 0);
}

TEST (RealtimeSafety, BypassedBlockThroughTheBundleAddsNoAllocation)
{
    // JUCE 7.0.5's VST3 wrapper allocates on every process call, whatever the plug-in does: it copies each
    // bus's channel map, vector and all, before it calls the processor. An empty block takes the same way
    // through the wrapper and none through the plug-in's processing, so it shows what the framework takes;
    // a bypassed block must take no more.
    constexpr int blockSize = 512;
    auto instance = hostedplugin::create (48000.0, blockSize);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (hostedplugin::prepare (*instance, 48000.0, blockSize));

    juce::AudioBuffer<float> block (2, blockSize);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    instance->getBypassParameter()->setValueNotifyingHost (1.0f);

    // The first blocks carry the switch; the fade then runs out and the line passes the dry signal alone.
    for (int round = 0; round < 8; ++round)
    {
        block = testsignals::sine (2, blockSize, 48000.0, 330.0, 0.3f);
        instance->processBlock (block, midi);
    }

    auto bypassedAllocations = 0;
    auto emptyAllocations = 0;

    for (int round = 0; round < 50; ++round)
    {
        // The signal is made before the scopes open, since building a buffer allocates.
        block = testsignals::sine (2, blockSize, 48000.0, 330.0, 0.3f);
        {
            CountedScope scope;
            instance->processBlock (block, midi);
            bypassedAllocations += allocations.load();
        }
        {
            CountedScope scope;
            instance->processBlock (empty, midi);
            emptyAllocations += allocations.load();
        }
    }

    EXPECT_EQ (bypassedAllocations, emptyAllocations);
    instance->releaseResources();
}
