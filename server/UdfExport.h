// Marks the C entry points that the database server looks up by name; the
// rest of the libraries stays hidden.
#pragma once

#define ZQ_UDF_EXPORT __attribute__((visibility("default")))
