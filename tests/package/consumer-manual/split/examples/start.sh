frobnicate --example-before
