#include "engine/utils/kvHistogram.h"

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/utils/kvUtilsLibrary.h"

#include <cmath>

namespace Zuz::Utils {

KV_IMPLEMENT_CLASS(kvHistogramBase, ::Zuz::Core::kvObject)
KV_FIELDS(kvHistogramBase)
KV_UTILS_LIBRARY_START;
KV_OBJECT_FIELD(_bins, ::Zuz::Core::kvIntList)->_construct = true;
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvIntHistogram, kvHistogramBase)
KV_FIELDS(kvIntHistogram)
KV_UTILS_LIBRARY_START;
KV_FIELD(_minValueKvb, ::Zuz::Core::kvIntMetaField);
KV_FIELD(_maxValueKvb, ::Zuz::Core::kvIntMetaField);
KV_FIELD(_binWidthKvb, ::Zuz::Core::kvIntMetaField);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvFloatHistogram, kvHistogramBase)
KV_FIELDS(kvFloatHistogram)
KV_UTILS_LIBRARY_START;
KV_FIELD(_minValueKvb, ::Zuz::Core::kvFloatMetaField);
KV_FIELD(_maxValueKvb, ::Zuz::Core::kvFloatMetaField);
KV_FIELD(_binWidthKvb, ::Zuz::Core::kvFloatMetaField);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvNonUniformIntHistogram, kvIntHistogram)
KV_FIELDS(kvNonUniformIntHistogram)
KV_UTILS_LIBRARY_START;
KV_OBJECT_FIELD(_range, ::Zuz::Core::kvIntList);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvMeanAndStandardDeviation, ::Zuz::Core::kvObject)
KV_FIELDS(kvMeanAndStandardDeviation)
KV_UTILS_LIBRARY_START;
KV_FIELD(_sigma, ::Zuz::Core::kvFloatMetaField);
KV_FIELD(_sigmaSq, ::Zuz::Core::kvFloatMetaField);
KV_FIELD(_sampleCount, ::Zuz::Core::kvUnsignedIntMetaField);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvAdaptiveFloatHistogramBuilder, ::Zuz::Core::kvObject)
KV_FIELDS(kvAdaptiveFloatHistogramBuilder)
KV_UTILS_LIBRARY_START;
KV_OBJECT_FIELD(_meanAndSd, kvMeanAndStandardDeviation)->_construct = true;
KV_OBJECT_FIELD(_samples, ::Zuz::Core::kvFloatList)->_construct = true;
KV_OBJECT_FIELD(_histogram, kvFloatHistogram);
KV_FIELDS_END

// A bin list without room for the index, or a width that is not positive, counts nothing rather than
// writing out of bounds or dividing by zero.
template <class T> void kvTHistogram<T>::addSample(T v) {
    if (!_bins || _bins->getCount() < 2)
        return;
    const int n = _bins->getCount();
    if (v >= _maxValue) {
        ++(*_bins)[n - 2];
        return;
    }
    if (v < _minValue) {
        ++(*_bins)[n - 1];
        return;
    }
    if (!(_binWidth > 0))
        return;
    long long index;
    if constexpr (std::is_integral_v<T>)
        index = (static_cast<long long>(v) - _minValue) / _binWidth;
    else
        index = static_cast<long long>(std::floor((double(v) - _minValue) / _binWidth));
    if (index >= 0 && index < n - 2)
        ++(*_bins)[int(index)];
}

template class kvTHistogram<int>;
template class kvTHistogram<float>;

void kvIntHistogram::userConstruct() {
    kvHistogramBase::userConstruct();
    makeOutOfRangeCounters();
}
void kvIntHistogram::preWrite() {
    kvHistogramBase::preWrite();
    _minValueKvb = _minValue, _maxValueKvb = _maxValue, _binWidthKvb = _binWidth;
}
void kvIntHistogram::postRead() {
    kvHistogramBase::postRead();
    _minValue = _minValueKvb, _maxValue = _maxValueKvb, _binWidth = _binWidthKvb;
}

void kvFloatHistogram::userConstruct() {
    kvHistogramBase::userConstruct();
    makeOutOfRangeCounters();
}
void kvFloatHistogram::preWrite() {
    kvHistogramBase::preWrite();
    _minValueKvb = _minValue, _maxValueKvb = _maxValue, _binWidthKvb = _binWidth;
}
void kvFloatHistogram::postRead() {
    kvHistogramBase::postRead();
    _minValue = _minValueKvb, _maxValue = _maxValueKvb, _binWidth = _binWidthKvb;
}

} // namespace Zuz::Utils
