#include "Vantrello/platform/Background.h"

int threadPoolPriority(TaskPriority priority)
{
    // QThreadPool runs higher numbers first.
    switch (priority) {
    case TaskPriority::UserInitiated:
        return 2;
    case TaskPriority::Utility:
        return 1;
    case TaskPriority::Background:
        return 0;
    }
    return 0;
}
