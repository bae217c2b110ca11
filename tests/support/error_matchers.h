// Checking that a call ends the run with a given failure kind and location.
#pragma once

#include <gtest/gtest.h>

#include "base/run_error.h"

#define EXPECT_RUN_ERROR(statement, expectedKind, expectedLocation)                    \
  do {                                                                                 \
    try {                                                                              \
      statement;                                                                       \
      ADD_FAILURE() << "no RunError from " #statement;                                 \
    } catch (const ::kelvanir::RunError& error) {                                      \
      EXPECT_EQ(error.kind(), expectedKind) << ::kelvanir::errorMessage(error.kind()); \
      EXPECT_EQ(error.location(), expectedLocation);                                   \
    }                                                                                  \
  } while (0)

#define EXPECT_RUN_ERROR_KIND(statement, expectedKind)                                 \
  do {                                                                                 \
    try {                                                                              \
      statement;                                                                       \
      ADD_FAILURE() << "no RunError from " #statement;                                 \
    } catch (const ::kelvanir::RunError& error) {                                      \
      EXPECT_EQ(error.kind(), expectedKind) << ::kelvanir::errorMessage(error.kind()); \
    }                                                                                  \
  } while (0)
