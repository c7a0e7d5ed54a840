/* Reports the moments the machine itself stops a program: on each processor a real-time thread
 * that wakes every millisecond prints each wake-up 10 ms or more late, as "WALL_CLOCK_SECONDS
 * LATE_MS CPU" with the time it was due. Nothing on that processor, a sound server's thread or
 * the game's, can run while its watch cannot, so a gap in the sound beside such a stall is the
 * machine's (a kernel that preempts nothing, a virtual machine paused by its host), not the
 * game's. The first line, "ready", says that the watches run; they run until killed. */
#define _GNU_SOURCE
#include <pthread.h>
#include <sched.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

static pthread_mutex_t out = PTHREAD_MUTEX_INITIALIZER;

static double Seconds(const struct timespec* t) { return (double)t->tv_sec + t->tv_nsec / 1e9; }

static void* Watch(void* cpu_number) {
  const int cpu = (int)(long)cpu_number;
  cpu_set_t only;
  CPU_ZERO(&only);
  CPU_SET(cpu, &only);
  pthread_setaffinity_np(pthread_self(), sizeof only, &only);
  /* Above the sound servers' own threads, so that only the kernel or the host can hold it. */
  struct sched_param param = {.sched_priority = 90};
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  struct timespec due;
  clock_gettime(CLOCK_MONOTONIC, &due);
  for (;;) {
    due.tv_nsec += 1000000;
    if (due.tv_nsec >= 1000000000) {
      due.tv_nsec -= 1000000000;
      due.tv_sec += 1;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, NULL);
    struct timespec now, wall;
    clock_gettime(CLOCK_MONOTONIC, &now);
    clock_gettime(CLOCK_REALTIME, &wall);
    const double late = Seconds(&now) - Seconds(&due);
    if (late >= 0.010) {
      pthread_mutex_lock(&out);
      printf("%.3f %.1f %d\n", Seconds(&wall) - late, late * 1000, cpu);
      fflush(stdout);
      pthread_mutex_unlock(&out);
      due = now;
    }
  }
  return NULL;
}

int main(void) {
  cpu_set_t cpus;
  sched_getaffinity(0, sizeof cpus, &cpus);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    pthread_t thread;
    if (CPU_ISSET(cpu, &cpus)) pthread_create(&thread, NULL, Watch, (void*)(long)cpu);
  }
  pthread_mutex_lock(&out);
  puts("ready");
  fflush(stdout);
  pthread_mutex_unlock(&out);
  for (;;) pause();
}
