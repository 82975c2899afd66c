// lang::Timer on QueryPerformanceCounter and QueryPerformanceFrequency.
#include "lang/Timer.h"

#include "platform/kernel/kernel.h"

namespace {

// Turns performance counter readings into seconds by dividing by the frequency read in the
// constructor. start sets the baseline; each later update measures from the previous one and moves
// the baseline on, and after stop it leaves the times as they were.
int64_t counterNow() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

} // namespace

namespace lang {

Timer::Timer() : m_time(0.0), m_elapsed(0.0), m_stopped(true), m_lastCounter(0), m_frequency(0) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    m_frequency = frequency.QuadPart;
}

void Timer::start() {
    m_lastCounter = counterNow();
    m_time = double(m_lastCounter) / double(m_frequency);
    m_stopped = false;
}

void Timer::stop() {
    m_stopped = true;
}

double Timer::getTime() {
    return double(counterNow()) / double(m_frequency);
}

void Timer::update() {
    if (m_stopped) {
        return;
    }
    int64_t now = counterNow();
    // With a frequency of 1000, counts 5000 and 5016 give 16 / 1000 = 0.016 seconds.
    m_elapsed = double(now - m_lastCounter) / double(m_frequency);
    if (m_elapsed < 0.0) {
        m_elapsed = 0.0;
    }
    m_time = double(now) / double(m_frequency);
    m_lastCounter = now;
}

} // namespace lang
