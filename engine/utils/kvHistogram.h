#pragma once

// Counting histograms: the regular bins first, then a counter of samples at or above the maximum and
// one of samples below the minimum.

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvDataLists.h"

namespace Zuz::Utils {

class kvHistogramBase : public Core::kvObject {
    KV_DECLARE_CLASS(kvHistogramBase)

public:
    Core::kvIntList* _bins = nullptr;
    KV_FIELD_HANDLES(_bins)
};

template <class T> class kvTHistogram : public kvHistogramBase {
public:
    // Sets the bin list to bins regular bins plus the two out-of-range counters, all zero.
    void configure(T minimum, T maximum, T width, int bins) {
        _minValue = minimum, _maxValue = maximum, _binWidth = width;
        if (_bins && bins >= 0) {
            _bins->setCount(bins + 2);
            for (int i = 0; i < bins + 2; ++i)
                (*_bins)[i] = 0;
        }
    }
    void addSample(T v);
    T getMinValue() const { return _minValue; }
    T getMaxValue() const { return _maxValue; }
    T getBinWidth() const { return _binWidth; }

protected:
    void makeOutOfRangeCounters() {
        if (_bins) {
            _bins->setCount(2);
            (*_bins)[0] = (*_bins)[1] = 0;
        }
    }

    T _minValue{};
    T _maxValue{};
    T _binWidth{};
};

class kvIntHistogram : public kvTHistogram<int> {
    KV_DECLARE_CLASS(kvIntHistogram)

public:
    void userConstruct() override;
    void preWrite() override;
    void postRead() override;

    int _minValueKvb = 0;
    int _maxValueKvb = 0;
    int _binWidthKvb = 0;
    KV_FIELD_HANDLES(_minValueKvb, _maxValueKvb, _binWidthKvb)
};

class kvFloatHistogram : public kvTHistogram<float> {
    KV_DECLARE_CLASS(kvFloatHistogram)

public:
    void userConstruct() override;
    void preWrite() override;
    void postRead() override;

    float _minValueKvb = 0;
    float _maxValueKvb = 0;
    float _binWidthKvb = 0;
    KV_FIELD_HANDLES(_minValueKvb, _maxValueKvb, _binWidthKvb)
};

// Bins of differing widths, bounded by _range.
class kvNonUniformIntHistogram : public kvIntHistogram {
    KV_DECLARE_CLASS(kvNonUniformIntHistogram)

public:
    Core::kvIntList* _range = nullptr;
    KV_FIELD_HANDLES(_range)
};

class kvMeanAndStandardDeviation : public Core::kvObject {
    KV_DECLARE_CLASS(kvMeanAndStandardDeviation)

public:
    float _sigma = 0;
    float _sigmaSq = 0;
    unsigned int _sampleCount = 0;
    KV_FIELD_HANDLES(_sigma, _sigmaSq, _sampleCount)
};

class kvAdaptiveFloatHistogramBuilder : public Core::kvObject {
    KV_DECLARE_CLASS(kvAdaptiveFloatHistogramBuilder)

public:
    kvMeanAndStandardDeviation* _meanAndSd = nullptr;
    Core::kvFloatList* _samples = nullptr;
    kvFloatHistogram* _histogram = nullptr;
    KV_FIELD_HANDLES(_meanAndSd, _samples, _histogram)
};

} // namespace Zuz::Utils
