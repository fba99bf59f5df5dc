// The filter module's entry points.
