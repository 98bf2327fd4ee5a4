#pragma once
// How many threads the patch functions start, and how a piece of work is
// started on one of them; internal. Every place that starts worker threads asks
// here, so that a process held to one core (taskset -c 0) works on the caller's
// thread everywhere. The cores and the threads are asked of the system through
// framework/core's system-call table, where a test can refuse them.
#include <future>
#include <memory>
#include <optional>
#include <pthread.h>
#include <type_traits>
#include <utility>

namespace talvex::detail {

// The cores this process may run on (its affinity mask), at least 1.
int AvailableCores();

// Threads worth running side by side: one per available core, at most `most`.
// 1 means that everything is done on the caller's thread.
int WorkerThreads(int most = 8);

// Starts run(argument) on a new thread; false when no thread can be had.
bool StartSystemThread(pthread_t& thread, void* (*run)(void*), void* argument);
// Waits for a thread started by StartSystemThread to end.
void JoinSystemThread(pthread_t thread);

// A piece of work, run on a thread of its own once started, else by the thread
// that asks for its result. Like a future of std::async it waits for its thread
// when destroyed, so that no work outlives what it reads; work never started
// and never asked for is not run.
template <class Result>
class Task {
public:
	template <class Work>
	requires(!std::is_same_v<std::decay_t<Work>, Task>) explicit Task(Work work)
		: task(std::make_unique<std::packaged_task<Result()>>(std::move(work))), result(task->get_future())
	{
	}
	Task(Task&& other) noexcept
		: task(std::move(other.task)), result(std::move(other.result)), thread(other.thread),
		  started(std::exchange(other.started, false))
	{
	}
	Task& operator=(Task&& other) noexcept
	{
		Wait();
		task = std::move(other.task);
		result = std::move(other.result);
		thread = other.thread;
		started = std::exchange(other.started, false);
		return *this;
	}
	~Task() { Wait(); }

	// Runs the work on a new thread; false, the work left for Get, when no
	// thread can be had.
	bool Start()
	{
		started = StartSystemThread(thread, &Run, task.get());
		return started;
	}

	// The work's result (or its exception), once: waits for its thread, or runs
	// it here when it was not started.
	Result Get()
	{
		if(started)
			Wait();
		else
			(*task)();
		return result.get();
	}

private:
	static void* Run(void* task)
	{
		(*static_cast<std::packaged_task<Result()>*>(task))();
		return nullptr;
	}

	void Wait()
	{
		if(started)
			JoinSystemThread(thread);
		started = false;
	}

	std::unique_ptr<std::packaged_task<Result()>> task;
	std::future<Result> result;
	pthread_t thread{};
	bool started = false;
};

// Starts `work` on a thread of its own; empty when no thread can be had.
template <class Work>
auto StartThread(Work work) -> std::optional<Task<decltype(work())>>
{
	Task<decltype(work())> task(std::move(work));
	if(!task.Start())
		return std::nullopt;
	return task;
}

// Starts `work` on a thread of its own when `threads` is above 1 and a thread
// can be had; otherwise it runs on the thread that asks for its result.
template <class Work>
auto StartWork(int threads, Work work) -> Task<decltype(work())>
{
	Task<decltype(work())> task(std::move(work));
	if(threads > 1)
		task.Start();
	return task;
}

} // namespace talvex::detail
