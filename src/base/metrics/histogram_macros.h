#pragma once

// Recording sites. Each makes its histogram on first use and keeps it, so the name and the bounds
// of one site never vary. Include from .cpp files only.

#include "base/metrics/histogram.h"
#include "base/metrics/sparse_histogram.h"

#define KIV_HISTOGRAM_SITE(add, factory, ...)                                     \
  do {                                                                            \
    static ::base::HistogramBase* const kiv_histogram =                           \
        ::base::factory(__VA_ARGS__, ::base::HistogramBase::kRecordingSiteFlags); \
    kiv_histogram->add;                                                           \
  } while (false)

// Samples from 0 to `boundary` - 1: linear, minimum 1, maximum `boundary`, `boundary` + 1 buckets.
#define HISTOGRAM_ENUMERATION(name, sample, boundary)                                     \
  KIV_HISTOGRAM_SITE(Add(static_cast<int>(sample)), LinearHistogram::FactoryGet, name, 1, \
                     static_cast<int>(boundary), static_cast<int>(boundary) + 1)

#define HISTOGRAM_COUNTS(name, sample, minimum, maximum, bucket_count)                             \
  KIV_HISTOGRAM_SITE(Add(static_cast<int>(sample)), Histogram::FactoryGet, name, minimum, maximum, \
                     bucket_count)

// The sample and the bounds are base::TimeDelta.
#define HISTOGRAM_TIMES(name, sample, minimum, maximum, bucket_count)                    \
  KIV_HISTOGRAM_SITE(AddTime(sample), Histogram::FactoryTimeGet, name, minimum, maximum, \
                     bucket_count)

#define HISTOGRAM_BOOLEAN(name, sample) \
  KIV_HISTOGRAM_SITE(AddBoolean(sample), BooleanHistogram::FactoryGet, name)

#define HISTOGRAM_SPARSE(name, sample) \
  KIV_HISTOGRAM_SITE(Add(static_cast<int>(sample)), SparseHistogram::FactoryGet, name)
