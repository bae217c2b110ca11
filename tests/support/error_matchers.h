// Checking that a call ends the run with a given failure kind and, optionally, location.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/run_error.h"

// Fails unless `statement` raises a RunError of `expectedKind`, at `expectedLocation` and with
// the cause `expectedCause` unless either is std::nullopt.
#define EXPECT_RUN_ERROR_AT(statement, expectedKind, expectedLocation, expectedCause)  \
  do {                                                                                 \
    try {                                                                              \
      statement;                                                                       \
      ADD_FAILURE() << "no RunError from " #statement;                                 \
    } catch (const ::kelvanir::RunError& error) {                                      \
      EXPECT_EQ(error.kind(), expectedKind) << ::kelvanir::errorMessage(error.kind()); \
      const std::optional<::kelvanir::Location> location = expectedLocation;           \
      if (location) {                                                                  \
        EXPECT_EQ(error.location(), *location);                                        \
      }                                                                                \
      const std::optional<std::string> cause = expectedCause;                          \
      if (cause) {                                                                     \
        EXPECT_EQ(error.cause().text(), *cause);                                       \
      }                                                                                \
    }                                                                                  \
  } while (0)

#define EXPECT_RUN_ERROR(statement, expectedKind, expectedLocation) \
  EXPECT_RUN_ERROR_AT(statement, expectedKind, std::optional(expectedLocation), std::nullopt)

#define EXPECT_RUN_ERROR_KIND(statement, expectedKind) \
  EXPECT_RUN_ERROR_AT(statement, expectedKind, std::nullopt, std::nullopt)

// Fails unless `statement` raises a RunError of `expectedKind` at `expectedLocation` whose cause
// is `expectedCause`.
#define EXPECT_RUN_ERROR_CAUSE(statement, expectedKind, expectedLocation, expectedCause) \
  EXPECT_RUN_ERROR_AT(statement, expectedKind, std::optional(expectedLocation),          \
                      std::optional<std::string>(expectedCause))
