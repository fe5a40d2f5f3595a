// Polled timers in whole seconds, a sleep that runs the caller's callback, and microsecond interval times.
#include "common/ut/timer.h"
#include <cerrno>
#include <ctime>
#include "common/mem/hvkem.h"
#include "common/ut/hvrc.h"

static const char trSrcFile[] = "timer.cpp";

// Monotonic, so that a clock step neither stretches nor cuts a wait.
void hvMonotonicClock(timeValue *now)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    now->sec = ts.tv_sec;
    now->usec = ts.tv_nsec / 1000;
}

hvClockSource_t hvClockSource = hvMonotonicClock;

static int64 nowSeconds()
{
    timeValue t;
    hvClockSource(&t);
    return t.sec;
}

hvTimer_t *hvCreateTimer()
{
    hvTimer_t *t = (hvTimer_t *)HV_MALLOC(sizeof(hvTimer_t));
    if (t == nullptr)
        return nullptr;
    t->startTime = nowSeconds();
    t->interval = 0.0;
    t->running = bFalse;
    return t;
}

void hvDestroyTimer(hvTimer_t *timer)
{
    if (timer != nullptr)
        HV_FREE(timer);
}

void hvStartTimer(hvTimer_t *timer, uint32 seconds)
{
    if (timer == nullptr)
        return;
    timer->startTime = nowSeconds();
    timer->interval = (double)seconds;
    timer->running = bTrue;
}

void hvStopTimer(hvTimer_t *timer)
{
    if (timer != nullptr)
        timer->running = bFalse;
}

double hvElapsedTime(const hvTimer_t *timer)
{
    if (timer == nullptr)
        return 0.0;
    return (double)(nowSeconds() - timer->startTime);
}

int hvHasTimerPopped(hvTimer_t *timer)
{
    if (timer == nullptr || !timer->running || timer->interval <= 0.0)
        return 0;
    int64 now = nowSeconds();
    if ((double)(now - timer->startTime) < timer->interval)
        return 0;
    timer->startTime = now;
    return 1;
}

double hvTimeRemaining(const hvTimer_t *timer)
{
    if (timer == nullptr || !timer->running)
        return 0.0;
    double left = timer->interval - hvElapsedTime(timer);
    return left > 0.0 ? left : 0.0;
}

void hvFormatTime(double seconds, uint32 *hours, uint32 *minutes, uint32 *secs)
{
    // Written so that NaN fails the range test too.
    uint32 n = (seconds >= 0.0 && seconds < 4294967296.0) ? (uint32)seconds : 4294967295u;
    if (hours)
        *hours = n / 3600;
    if (minutes)
        *minutes = n % 3600 / 60;
    if (secs)
        *secs = n % 60;
}

int hvkSleep(uint32 seconds, void *data, hvSleepCallback_t callback)
{
    hvTimer_t *timer = hvCreateTimer();
    callback(SLEEP_PHASE_START, timer, data);
    hvStartTimer(timer, seconds);

    // Starts as "go on", so a timer already run out still gets its after-phase.
    RetCode answer = RC_MORE_DATA;
    bool ranOut = false;
    do {
        if (hvHasTimerPopped(timer))
            ranOut = true;
        else
            answer = callback(SLEEP_PHASE_WAIT, timer, data);
        if (answer != SLEEP_ANSWER_STOP)
            callback(SLEEP_PHASE_AFTER, timer, data);
        if (!ranOut && answer != SLEEP_ANSWER_STOP)
            callback(SLEEP_PHASE_LOOP, timer, data);
    } while (!ranOut && answer != SLEEP_ANSWER_STOP);

    callback(ranOut ? SLEEP_PHASE_RAN_OUT : SLEEP_PHASE_CUT_SHORT, timer, data);
    hvDestroyTimer(timer);
    return ranOut ? 1 : 0;
}

void GetTod(timeValue *now)
{
    hvClockSource(now);
}

double SubTod(const timeValue *end, const timeValue *start)
{
    double us = (double)(end->sec - start->sec) * 1000000.0 + (double)(end->usec - start->usec);
    return us > 0.0 ? us : 0.0;
}

int timerSleep(uint32 seconds)
{
    if (seconds == 0)
        return 1;
    struct timespec left = {(time_t)seconds, 0};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    return 1;
}
