#pragma once

namespace framework {

/// A progress display: the loader screen.
class ILoading {
public:
    virtual ~ILoading() = default;
    /// The load's progress, 0 to 1.
    virtual void update(double ratio) = 0;
};

}  // namespace framework
